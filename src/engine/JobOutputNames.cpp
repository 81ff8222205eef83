/*
 * Hands out output names, numbering repeats from 2 so that each returned name is new.
 */
#include "engine/JobOutputNames.h"

std::string JobOutputNames::Take(const std::string& stem, const std::string& extension)
{
    std::string name = stem + extension;
    for (unsigned k = 2; m_taken.count(name) != 0; ++k) name = stem + "_" + std::to_string(k) + extension;
    m_taken.insert(name);
    return name;
}
