#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keypad_dispatcher/CCKeypadDelegate.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"

using cocos2d::CCKeypadDelegate;
using cocos2d::CCKeypadDispatcher;

namespace {

// Logs "<name>:back" / "<name>:menu" and then runs its action, if any.
class Recorder : public CCKeypadDelegate {
public:
    Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void keyBackClicked() override { hit("back"); }
    void keyMenuClicked() override { hit("menu"); }

    std::function<void()> onKey;

private:
    void hit(const char* key) {
        log_.push_back(name_ + ":" + key);
        if (onKey) {
            onKey();
        }
    }
    std::string name_;
    std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

TEST(KeypadTest, EveryDelegateGetsEachKeyInOrderOfAddition) {
    Log log;
    Recorder first("first", log);
    Recorder second("second", log);
    CCKeypadDispatcher dispatcher;
    EXPECT_FALSE(dispatcher.dispatchKeypadMSG(cocos2d::kTypeBackClicked));

    dispatcher.addDelegate(&first);
    dispatcher.addDelegate(&second);
    dispatcher.addDelegate(&first);  // already there
    dispatcher.addDelegate(nullptr);
    EXPECT_EQ(dispatcher.getDelegateCount(), 2u);

    EXPECT_TRUE(dispatcher.dispatchKeypadMSG(cocos2d::kTypeBackClicked));
    EXPECT_TRUE(dispatcher.dispatchKeypadMSG(cocos2d::kTypeMenuClicked));
    EXPECT_EQ(log, (Log{"first:back", "second:back", "first:menu", "second:menu"}));

    dispatcher.removeDelegate(&first);
    dispatcher.removeDelegate(&first);
    log.clear();
    dispatcher.dispatchKeypadMSG(cocos2d::kTypeBackClicked);
    EXPECT_EQ(log, (Log{"second:back"}));
    EXPECT_EQ(dispatcher.getDelegateCount(), 1u);
}

// Delegate "a" runs the action on the first key it gets; "b" is registered after it, "c" is not.
struct Stage {
    Log log;
    CCKeypadDispatcher dispatcher;
    Recorder a{"a", log};
    std::unique_ptr<Recorder> b = std::make_unique<Recorder>("b", log);
    std::unique_ptr<Recorder> c = std::make_unique<Recorder>("c", log);
};

TEST(KeypadTest, DelegatesAddedOrRemovedDuringDispatch) {
    const struct {
        const char* what;
        std::function<void(Stage&)> action;
        Log firstKey;
        Log secondKey;
        size_t countAfter;
    } cases[] = {
        {"removes a later delegate and deletes it",
         [](Stage& s) {
             s.dispatcher.removeDelegate(s.b.get());
             s.b.reset();
         },
         {"a:back"},
         {"a:back"},
         1},
        {"removes itself",
         [](Stage& s) { s.dispatcher.removeDelegate(&s.a); },
         {"a:back", "b:back"},
         {"b:back"},
         1},
        {"adds a delegate, which waits for the next key",
         [](Stage& s) { s.dispatcher.addDelegate(s.c.get()); },
         {"a:back", "b:back"},
         {"a:back", "b:back", "c:back"},
         3},
        {"removes a later delegate and adds it back at the end",
         [](Stage& s) {
             s.dispatcher.removeDelegate(s.b.get());
             s.dispatcher.addDelegate(s.b.get());
         },
         {"a:back"},
         {"a:back", "b:back"},
         2},
        {"dispatches again from inside",
         [](Stage& s) {
             s.dispatcher.removeDelegate(s.b.get());
             s.dispatcher.dispatchKeypadMSG(cocos2d::kTypeMenuClicked);
         },
         {"a:back", "a:menu"},
         {"a:back"},
         1},
    };
    for (const auto& c : cases) {
        Stage stage;
        bool acted = false;
        stage.a.onKey = [&] {
            if (!acted) {
                acted = true;
                c.action(stage);
            }
        };
        stage.dispatcher.addDelegate(&stage.a);
        stage.dispatcher.addDelegate(stage.b.get());

        stage.dispatcher.dispatchKeypadMSG(cocos2d::kTypeBackClicked);
        EXPECT_EQ(stage.log, c.firstKey) << c.what;
        stage.log.clear();
        stage.dispatcher.dispatchKeypadMSG(cocos2d::kTypeBackClicked);
        EXPECT_EQ(stage.log, c.secondKey) << c.what;
        EXPECT_EQ(stage.dispatcher.getDelegateCount(), c.countAfter) << c.what;
    }
}

}  // namespace
