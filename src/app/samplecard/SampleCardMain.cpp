// sample-card PATH: writes the player's sample card image to PATH unless a
// file is there already.
#include <cstdio>
#include <filesystem>

#include "app/samplecard/SampleCard.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    std::error_code error;
    if (std::filesystem::exists(argv[1], error)) return 0;
    if (!MakeSampleCard(argv[1])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
