// The information box of Dll_Info: its caption and its text.
#ifndef VESK_INTERFACE_INFORMATION_TEXT_H
#define VESK_INTERFACE_INFORMATION_TEXT_H

namespace vesk {

// The information box's caption and its seven-line text, Windows-1252.
extern const char kInformationCaption[];
extern const char kInformationText[];

}  // namespace vesk

#endif  // VESK_INTERFACE_INFORMATION_TEXT_H
