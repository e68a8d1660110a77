#ifndef ZELVO_PLATFORM_UIKIT_H
#define ZELVO_PLATFORM_UIKIT_H

// Everything the iOS half of the shell uses of the platform layer.
#include "CGGeometry.h"
#include "ChannelAccountService.h"
#include "ChannelUpdateChecker.h"
#include "EAGLView.h"
#include "HTTPRequest.h"
#include "JSONReader.h"
#include "MPMoviePlayerController.h"
#include "NSBundle.h"
#include "NSLog.h"
#include "NSNotificationCenter.h"
#include "NSSearchPath.h"
#include "NSURL.h"
#include "UIApplication.h"
#include "UIApplicationDelegate.h"
#include "UIButton.h"
#include "UIColor.h"
#include "UIDevice.h"
#include "UINavigationController.h"
#include "UIScreen.h"
#include "UIView.h"
#include "UIViewController.h"
#include "UIWebView.h"
#include "UIWindow.h"

#endif
