// The library's own texts as hosts have seen them for years, byte for byte:
// Windows-1252, \xFC is u-umlaut and \xE4 a-umlaut (the strings are split
// after each escape, so that a following hex letter is not swallowed).
#ifndef VESK_TESTS_SUPPORT_EXPECTED_TEXTS_H
#define VESK_TESTS_SUPPORT_EXPECTED_TEXTS_H

namespace vesk_test {

// Only the first line ends with CR LF; the last has no line end at all.
inline constexpr char kExpectedInformationText[] =
    "Vesk.DLL.\r\n"
    "Version 2.0, 22. Juli 2008 \n"
    "Hinweise und Fehlerberichte: siehe Projektdokumentation\n"
    "\n"
    "F\xFC"
    "r Sch\xE4"
    "den durch eine Fehlfunktion \n"
    "der DLL kann keine Haftung \xFC"
    "bernommen\n"
    "werden.";

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_EXPECTED_TEXTS_H
