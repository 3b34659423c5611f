// The keep-alive writer: one-byte messages on the pipe the supervising
// process hands over as the program's argument. "k" says the user interface
// is alive, "V" tells the supervisor to stop watching. While no service user
// is logged in, "k" goes out at the first pass and then on the first pass
// after more than 99 ms; a service login sends one "V" and nothing more until
// the access state is back to locked or normal, when "k" resumes at once.
#pragma once

namespace keepalive {

// The descriptor named by the program's argument: a plain non-negative
// decimal number. Anything else (a sign, blanks, other characters, an empty
// text, a number beyond an int) is logged and gives -1, no keep-alive.
int ParseDescriptor(const char* pszArg);

// fd -1 means no keep-alive: nothing is ever written.
void Init(int iFd);
// One step, after every application tick. Write errors are ignored.
void Tick();
// Writes "V" whether or not the writer was armed.
void Stop();

}  // namespace keepalive
