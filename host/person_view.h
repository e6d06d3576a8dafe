// kqhost: the person's view of a session (kqhost --trace FILE): what a draughtsman at
// the drafting host would see, while the whole trace goes to a file.
//
// The standard output then holds the actions' own lines (step headings, results, the
// pictures written) and, of the trace, only the message lines and dialogs, each with
// its text from the message catalogue (dlg/texts.cat of the product folder): "message
// 24/28: TEXT [inserts]", "dialog 7/3002: TEXT -> 1". The file holds every line as
// kqhost prints it without the option, in the same order.
#ifndef KQ_HOST_PERSON_VIEW_H
#define KQ_HOST_PERSON_VIEW_H

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "host/session.h"

namespace kq::host {

// The person's line for one trace line, or "" when a person would not see it. blocks
// is the stack of open message blocks the trace lines so far have opened (kept up to
// date by this function); catalogue_folder the folder of texts.cat.
std::string person_line(const std::string& trace_line, std::vector<int32_t>& blocks, const std::string& catalogue_folder);

// Starts the person's view: the trace echoed through the filter to out, every line
// (trace and the actions' own) to trace_file, and ctx.out pointed at both. False with
// a reason when the file cannot be written.
bool start_person_view(Context& ctx, const std::string& trace_file, FILE* out, std::string* error);
// Ends it: the streams flushed and closed, the trace no longer echoed; false when the
// trace file could not be written to its end.
bool stop_person_view(Context& ctx);

}  // namespace kq::host

#endif
