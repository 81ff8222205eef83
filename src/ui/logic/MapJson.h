// The few JSON pieces the map window sends to its page: numbers written
// locale-free in their shortest exact form (non-finite ones as 0, since JSON
// has none), and strings with every character JSON requires escaped.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace MapJson {

void AppendNumber(std::string* out, double value);
void AppendNumber(std::string* out, int64_t value);
void AppendString(std::string* out, std::string_view text);

}  // namespace MapJson
