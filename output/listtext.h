#pragma once

#include <functional>
#include <string>
#include <string_view>

class PasswordList;

// The text form of a list: every line followed by CR LF, the last one too; no byte-order mark.
std::string ListText(const PasswordList& lines);

// The same text handed out in pieces of about a megabyte, in order, so that a list on its way to
// a file never has to be held twice in memory.
void WriteListText(const PasswordList& lines, const std::function<void(std::string_view)>& write);
