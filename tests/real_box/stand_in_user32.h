/* What the test's stand-in user32.dll saw of the boxes it was asked for. */
#ifndef VESK_TESTS_REAL_BOX_STAND_IN_USER32_H
#define VESK_TESTS_REAL_BOX_STAND_IN_USER32_H

struct StandInRecord {
  int ansi_calls;  /* MessageBoxA */
  int other_calls; /* any other entry that shows a box */
  int owner_is_null;
  int caption_is_null;
  char text[1024];
  unsigned text_length;
  char caption[256];
  unsigned caption_length;
  unsigned style;
};

#endif
