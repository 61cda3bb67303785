// DllInit and Dll_Info: the two exports of the library frame.
#include "interface/information_text.h"
#include "interface/work_state.h"
#include "platform/system.h"
#include "vesk.h"

extern "C" {

// Tests nothing: the host owns the buffer, and a null address is recorded
// like any other (the number exports then leave the buffer alone).
char* VESK_CALL DllInit(char* number_buffer) {
  vesk::NumberBuffer = number_buffer;
  return number_buffer;
}

int32_t VESK_CALL Dll_Info(void) {
  return vesk::platform::ShowSystemMessageBox(vesk::kInformationText, vesk::kInformationCaption,
                                              vesk::platform::kMbOk);
}

}  // extern "C"
