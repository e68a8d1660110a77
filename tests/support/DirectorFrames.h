#ifndef ZELVO_TESTS_DIRECTOR_FRAMES_H
#define ZELVO_TESTS_DIRECTOR_FRAMES_H

// Drives the director on the run loop's fast clock, for tests that run scenes: the director gets the
// view and a 1/60 s interval, and goes back to no scene, an empty pool and the real clock when the object
// goes.
class DirectorFrames {
public:
    DirectorFrames();
    ~DirectorFrames();
    // One frame after the clock has moved by `seconds`.
    void frame(double seconds = 1.0 / 60);
    void frames(int count, double seconds = 1.0 / 60);
};

#endif
