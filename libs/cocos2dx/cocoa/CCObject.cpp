/*
 * Implements the reference count shared by engine objects: retain and release adjust it, release
 * deletes at zero, and autorelease passes the first reference to the shared pool. The destructor
 * detaches the object from the pool and the script engine.
 */
#include "cocoa/CCObject.h"

#include <cassert>

#include "cocoa/CCAutoreleasePool.h"
#include "script_support/CCScriptSupport.h"

namespace cocos2d {

// Static objects derive from CCObject too, so nothing here may reach another singleton.
CCObject::CCObject() : m_uReference(1), m_uAutoReleaseCount(0) {}

CCObject::~CCObject() {
    // An object still listed in the pool is blanked there, so a later drain does not release freed
    // memory.
    if (m_uAutoReleaseCount > 0) {
        CCAutoreleasePool::sharedPool()->removeObject(this);
    }
    if (m_bHasScriptObject) {
        if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->removeScriptObjectByCCObject(this);
        }
    }
}

void CCObject::retain() {
    assert(m_uReference > 0);
    ++m_uReference;
}

void CCObject::release() {
    assert(m_uReference > 0);
    if (--m_uReference == 0) {
        delete this;
    }
}

CCObject* CCObject::autorelease() {
    CCAutoreleasePool::sharedPool()->addObject(this);
    return this;
}

}  // namespace cocos2d
