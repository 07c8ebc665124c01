#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a site says its passwords may be, in the Password Rules language of the `passwordrules`
// attribute: "minlength: 8; maxlength: 16; required: lower, upper; required: digit;
// allowed: [-_]; max-consecutive: 2;".
struct PasswordRules
{
    // Each a set of characters (ASCII, sorted, each once) of which a password holds at least
    // one: a `required` property, the union of the classes it lists. A set that another one
    // lies inside is left out (meeting the smaller meets it), and so are repeats.
    std::vector<std::string> Required;
    // Every character a password may hold: the required sets and the `allowed` classes; all
    // printable ASCII when neither is given.
    std::string Allowed;
    std::int64_t MinLength = 0;      // 0: none given
    std::int64_t MaxLength = 0;      // 0: none given
    std::int64_t MaxConsecutive = 0; // 0: none given; else no run of more equal characters
};

// Reads the rules; raises Failure with the place (1-based, in characters) of what does not
// parse: an unknown property or class, a missing ':' or ';', a class not closed, a number that is
// not one. Names are read without regard to case. As the language's own parser does, characters
// outside ASCII in a class of one's own are left out; a '-' is a character only first in the
// class, and a ']' of the class is written "]]" at its end.
PasswordRules ParsePasswordRules(std::string_view text);

// The named classes.
std::string_view RuleClass(std::string_view name);
