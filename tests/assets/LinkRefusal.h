#ifndef ZELVO_TESTS_ASSETS_LINK_REFUSAL_H
#define ZELVO_TESTS_ASSETS_LINK_REFUSAL_H

namespace assets_test {

// While one lives, link() in this process answers EPERM, as on a file system without hard links (exFAT).
// A forked child keeps the answer.
class LinksRefused {
public:
    LinksRefused();
    ~LinksRefused();
    LinksRefused(const LinksRefused&) = delete;
    LinksRefused& operator=(const LinksRefused&) = delete;
};

}  // namespace assets_test

#endif
