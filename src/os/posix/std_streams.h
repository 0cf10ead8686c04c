// Standard input, output and error as a started program expects them.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// files and sockets opened later never take their numbers and nothing
// meant for standard error lands in one of them. xautolock starts its
// locker so.
void OpenClosedStandardStreams();
