// What the configuration and security models handed the data logger, read
// from the client's queue of outgoing documents: "SendConfiguration" for a
// configuration document, "LogEvent SUBSYSTEM TYPE DETAILS" for an event,
// "LogDispense TYPE" for a pour. Nothing leaves the queue without a link,
// so it holds what was queued since the last Clear, up to its capacity.
#pragma once

#include <string>
#include <vector>

namespace dlogrec {

std::vector<std::string> Calls();
// Empties the queue.
void Clear();
// Number of queued documents whose line is sLine.
unsigned Count(const std::string& sLine);

}  // namespace dlogrec
