// The hide-reference library of the plug-in's visibility service, run natively: when the
// plug-in sends its library text, `orxHideRefsCA`, `orxHideRefsGet` and `orxHideRefsSet` become
// script globals that read and write a camera's `orxHideRefs` attribute as the library does.
#pragma once

namespace standin {

class Host;

enum class HideRefsScript {
  Native,      // the library defines the two functions
  Raise,       // running the library text fails
  TextGetter,  // the library leaves a text in `orxHideRefsGet`
};

// Registers the library text's handler (again, with another behaviour).
void attach_hide_refs(Host& host, HideRefsScript mode = HideRefsScript::Native);

}  // namespace standin
