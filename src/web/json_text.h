#pragma once

#include <string>
#include <string_view>

// Appends JSON values to a text: a string with the escapes JSON requires, and a number in its
// shortest exact form (a number that is not finite becomes null, which JSON can hold).
void AppendJsonString(std::string& out, std::string_view utf8);
void AppendJsonNumber(std::string& out, double v);
void AppendJsonInt(std::string& out, long long v);
