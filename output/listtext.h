#pragma once

#include <string>

class PasswordList;

// The text form of a list: every line followed by CR LF, the last one too; no byte-order mark.
std::string ListText(const PasswordList& lines);
