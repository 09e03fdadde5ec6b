// Inside orvex_maxrender: helpers its files share. Not for other modules.
#pragma once

#include "foundation/orvex_runtime.h"
#include "scene/orvex_maxrender.h"
#include "scene/orx_host_truth.h"

#include <string>
#include <string_view>

namespace orvex_maxrender::detail {

// The translated text of `key` with {cam} filled in.
std::string cam_text(std::string_view key, const std::string& cam);
// A host value as a whole number (fractions cut toward zero); TypeError for anything else.
long long host_int(const orvex_runtime::HostValue& v);
// Makes `path` (and its missing parents) a folder of this user's alone: new folders 0700, the
// folder itself checked to be a real folder owned by this user and narrowed to 0700.
// orx::OSError when it is not.
void make_private_folder(const std::string& path);

}  // namespace orvex_maxrender::detail
