#include "GUI/CCScrollView/CCTableViewCell.h"

NS_CC_EXT_BEGIN

CCTableViewCell* CCTableViewCell::create() {
    return autoreleaseInitialised(new CCTableViewCell());
}

NS_CC_EXT_END
