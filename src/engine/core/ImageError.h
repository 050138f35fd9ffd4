#pragma once

#include <stdexcept>
#include <string>

namespace licytex {

// The one error type of the engine: its message is what the run log shows after "Błąd:".
class EImageError : public std::runtime_error {
public:
    explicit EImageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace licytex
