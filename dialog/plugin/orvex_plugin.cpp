// The plug-in's shared library: the host's start-up script loads it and calls `show_dialog`.
// Every module of the dialog folder is inside; this file only gives the entry a plain name.
#include "dialog/orvex_main.h"

extern "C" __attribute__((visibility("default"))) QDialog* show_dialog() {
  return orvex_main::show_dialog();
}
