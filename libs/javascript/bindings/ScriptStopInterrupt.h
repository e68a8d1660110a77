#ifndef ZELVO_SCRIPTSTOPINTERRUPT_H
#define ZELVO_SCRIPTSTOPINTERRUPT_H

struct JSContext;

// A script that holds the main thread ends once a stop is due (the run loop's stop-due flag), quietly, as
// if it had returned: the loop then gets to the stop.

// Main thread, on a context just made: its interrupts end the running script while a stop is due.
void jsb_watch_for_stop(JSContext* cx);
// Main thread, before the context is destroyed: no interrupt is requested on it any more.
void jsb_unwatch_for_stop(JSContext* cx);
// Any thread: asks the watched context, if any, to check for a due stop soon.
void jsb_request_stop_check();
// Main thread, once a script has failed: whether the stop ended it, which then says nothing of itself.
bool jsb_ended_for_stop();

#endif
