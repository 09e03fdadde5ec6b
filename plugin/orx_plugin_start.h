// Starting the plug-in as a whole: the dialog folder's module load steps, then the parts that
// stand above the dialog and reach it only through seams filled at load (the smart-camera host
// services, the AI panels, the smart-camera window). The host's entry and the stand-in app run
// the same sequence, so the shared library and the app open the same dialog.
#pragma once

namespace orx {

// Runs the sequence once per process; later calls return at once.
void start_plugin();

}  // namespace orx
