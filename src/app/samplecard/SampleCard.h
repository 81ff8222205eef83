// The sample card the player opens when no card is at hand: a 4 GiB sparse
// recorder card image with two groups of two-channel recordings and one HD
// group, each with sound (a 440 Hz tone), GPS and G-sensor data; one group
// locked; one damaged recording (never closed, no index); no password;
// time zone 0. Built with the card builders beside it; any thread.
#pragma once

#include <string>

// Writes the image to path; false when it could not be written.
bool MakeSampleCard(const std::string& path);
