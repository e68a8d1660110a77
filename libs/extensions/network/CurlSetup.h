#ifndef ZELVO_EXTENSIONS_CURL_SETUP_H
#define ZELVO_EXTENSIONS_CURL_SETUP_H

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace cocos2d {
namespace extension {

// libcurl's receive buffer for body transfers: larger than its 16 KiB default, so that a large body takes
// fewer receive calls and write callbacks.
const long kReceiveBufferBytes = 512 * 1024;

// The most room the announced length reserves before the bytes arrive: the announcement is a server's
// word, and a lying one must not make a client reserve more than this for a body that never comes.
const size_t kFirstBodyReservation = 8u << 20;

// libcurl may only be set up while one thread runs: every user calls this on the main thread before it
// makes its first handle.
void initCurlOnce();

// Performs the transfer. On a failure `why` gets libcurl's own text for it: the detailed one when libcurl
// wrote one ("Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server"), else the
// code's.
CURLcode performTransfer(CURL* curl, std::string* why);

// Makes an announced length above `limit`, and whatever the limit one beyond what a curl_off_t holds (2^63
// and above), fail the transfer ("Maximum file size exceeded"). Without it libcurl drops a length it cannot
// hold and reads to the close, so a body cut short would pass for whole.
void refuseLengthsAbove(CURL* curl, size_t limit = SIZE_MAX);

// The only schemes a transfer may use: its address may come from a script or a server's answer, and must
// neither read local files nor speak another protocol to some port.
const char kHttpSchemes[] = "http,https";

// Limits the transfer to kHttpSchemes; an address with any other scheme fails it.
void allowHttpOnly(CURL* curl);

// The body length the answer announces, or 0 when it announces none; for reserving room at the first data.
size_t announcedLength(CURL* curl);

// The capacity a body buffer of `capacity` bytes (0 before the first data) grows to so that it holds
// `needed` bytes: first the announced length as far as kFirstBodyReservation, later at least double, so
// that a body of any length is moved a logarithmic number of times.
size_t grownBodyCapacity(size_t capacity, size_t needed, size_t announced);

}  // namespace extension
}  // namespace cocos2d

#endif
