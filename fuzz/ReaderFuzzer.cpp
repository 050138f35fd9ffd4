// One reader under libFuzzer: any input must decode or fail with the program's own error.
// The build compiles this file once per reader, naming it in LICYTEX_FUZZ_READER.
#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace licytex {

// Dr. Halo pictures are fuzzed alone, as when no palette file lies beside them.
TDecodedPicture ReadCutWithoutPalette(std::span<const std::uint8_t> file) { return ReadCut(file, std::nullopt); }

}  // namespace licytex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        licytex::LICYTEX_FUZZ_READER({data, size});
    } catch (const licytex::EImageError&) {
        // A malformed file is refused with a message: the expected outcome.
    }
    return 0;
}
