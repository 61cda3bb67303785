// The text and caption of the information box (Dll_Info); its second line
// carries the major and minor version from vesk.h.
#include "interface/information_text.h"

#include "vesk.h"

#define VESK_TEXT_OF(value) #value
#define VESK_TEXT(value) VESK_TEXT_OF(value)

namespace vesk {

const char kInformationCaption[] = "DLL Information";

// Windows-1252 bytes: \xFC is u-umlaut, \xE4 a-umlaut. The strings are split
// after each escape so that a following hex letter is not swallowed by it.
// Only the first line ends with CR LF; hosts have shown this text for years.
const char kInformationText[] =
    "Vesk.DLL.\r\n"
    "Version " VESK_TEXT(VESK_VERSION_MAJOR) "." VESK_TEXT(VESK_VERSION_MINOR)
    ", 22. Juli 2008 \n"
    "Hinweise und Fehlerberichte: siehe Projektdokumentation\n"
    "\n"
    "F\xFC"
    "r Sch\xE4"
    "den durch eine Fehlfunktion \n"
    "der DLL kann keine Haftung \xFC"
    "bernommen\n"
    "werden.";

}  // namespace vesk
