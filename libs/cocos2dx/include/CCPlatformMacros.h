/*
 * Namespace shorthands and null-guarded helpers for delete, release and retain.
 */
#ifndef CC_PLATFORM_MACROS_H
#define CC_PLATFORM_MACROS_H

#define NS_CC_BEGIN namespace cocos2d {
#define NS_CC_END }
#define USING_NS_CC using namespace cocos2d
#define NS_CC_EXT_BEGIN namespace cocos2d { namespace extension {
#define NS_CC_EXT_END } }
#define USING_NS_CC_EXT using namespace cocos2d::extension

/* The do-while(0) wrapper lets each macro stand as one statement after an unbraced if. The
   argument is evaluated more than once, so pass a plain variable rather than an expression with
   side effects. */
#define CC_SAFE_DELETE(p) \
    do {                  \
        delete (p);       \
        (p) = nullptr;    \
    } while (0)
#define CC_SAFE_DELETE_ARRAY(p) \
    do {                        \
        delete[] (p);           \
        (p) = nullptr;          \
    } while (0)
/* Leaves the pointer set after releasing; use CC_SAFE_RELEASE_NULL when the pointer may be read
   again. */
#define CC_SAFE_RELEASE(p)   \
    do {                     \
        if (p) (p)->release(); \
    } while (0)
#define CC_SAFE_RELEASE_NULL(p) \
    do {                        \
        if (p) {                \
            (p)->release();     \
            (p) = nullptr;      \
        }                       \
    } while (0)
#define CC_SAFE_RETAIN(p)   \
    do {                    \
        if (p) (p)->retain(); \
    } while (0)

#define CC_UNUSED_PARAM(unusedparam) (void)(unusedparam)

#endif
