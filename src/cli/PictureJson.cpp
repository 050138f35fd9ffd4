#include "cli/PictureJson.h"

#include <nlohmann/json.hpp>

namespace licytex {

std::string PictureJsonLine(const TPictureOutcome& outcome)
{
    // ordered_json keeps the keys in the documented order, for people reading the output.
    nlohmann::ordered_json line = {{"source", outcome.Source}, {"target", outcome.Target}};
    if (outcome.Error) {
        line["error"] = *outcome.Error;
    } else {
        line["width"] = outcome.Width;
        line["height"] = outcome.Height;
        line["bytes"] = outcome.Bytes;
        if (outcome.Quality)
            line["quality"] = *outcome.Quality;
    }
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace licytex
