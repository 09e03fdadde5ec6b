// A host fault for the scene-data writers: the next `setAppData` raises, leaving the stored
// text as it was.
#pragma once

namespace standin {

class Host;

void fail_next_set_app_data(Host& host);

}  // namespace standin
