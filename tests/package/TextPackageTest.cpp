#include <string>

#include "PackageTestSupport.h"
#include "RawAnswerServer.h"

namespace package_test {
namespace {

// A text long enough that every cut below still inflates to a good part of it.
std::string cardText() {
    std::string text = "[";
    for (int i = 0; text.size() < 12400; ++i)
        text +=
            "{\"id\":" + std::to_string(i * 7919 % 10007) + ",\"name\":\"card " + std::to_string(i) + "\"},";
    return text + "]";
}

const std::string kText = cardText();
const std::string kMember = gzipText(kText);

enum Framing {
    kWithLength,     // the body as announced: the transfer itself succeeds
    kWithoutLength,  // no length: the body ends where the server closes the connection
};

// However the body arrives, a text package is delivered only whole: a part of the member is a failure,
// never a shorter text.
TEST_F(PackageTest, ATextPackageIsDeliveredWholeOrFails) {
    const struct {
        const char* what;
        std::string name;
        std::string body;
        std::string callback;
    } cases[] = {
        {"whole", "whole.gz", kMember, "got:whole.gz:" + kText},
        {"cut in its deflate data", "cut.gz", kMember.substr(0, kMember.size() / 2), "error:cut.gz"},
        {"without its trailer", "t8.gz", kMember.substr(0, kMember.size() - 8), "error:t8.gz"},
        {"without its length", "t4.gz", kMember.substr(0, kMember.size() - 4), "error:t4.gz"},
        {"one byte short", "t1.gz", kMember.substr(0, kMember.size() - 1), "error:t1.gz"},
    };
    for (Framing framing : {kWithLength, kWithoutLength}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (framing == kWithLength ? ", with a length" : ", without"));
            RawAnswerServer raw(
                "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" +
                c.body);
            const std::string url =
                framing == kWithLength ? server_.url("/p/" + c.name) : raw.url("/p/" + c.name);
            if (framing == kWithLength)
                server_.serve("/p/" + c.name, c.body);
            ASSERT_TRUE(loader_->addToDownLoadWithSuffix(url.c_str(), ZPackageLoader::kPackageKindText));
            EXPECT_EQ(logAfter(1), c.callback);
            clearLog();
        }
    }
}

// The loader's member inflater stays the lenient one of the gzip helpers: without its trailer, a member
// gives all it inflated.
TEST(PackageInflaterTest, GivesWhatACutMemberInflated) {
    std::string cut = kMember.substr(0, kMember.size() - 8);
    std::string text(kText.size() + 1, '\0');
    unsigned long length = text.size();
    EXPECT_EQ(ZPackageLoader::gzdecompress(reinterpret_cast<unsigned char*>(&cut[0]), cut.size(),
                                           reinterpret_cast<unsigned char*>(&text[0]), &length),
              0);
    EXPECT_EQ(text.substr(0, length), kText);
}

}  // namespace
}  // namespace package_test
