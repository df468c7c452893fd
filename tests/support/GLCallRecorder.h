#pragma once

#include <string>
#include <vector>

// The GL calls a program makes, recorded by name and arguments while a
// recording is on. GLCallRecorder.cpp defines the recorded GL entry points
// in the test program itself, so the view's calls (the view is a static
// library linked in) reach them first; each records and then calls the
// driver's own. Only a test program built with that source records; calls
// made through function pointers the context hands out (the buffer objects)
// are recorded only where the test records them itself.
struct GLCall {
    std::string name;
    std::vector<double> args; // numbers as given; a pointer's floats for the v forms
    bool operator==(const GLCall&) const = default;
};

// Starts recording (dropping what was recorded before).
void startGLRecording();
// Stops and gives what was recorded.
std::vector<GLCall> stopGLRecording();
// "glVertex3fv(1, 2, 3)", for messages.
std::string describe(const GLCall& Call);
