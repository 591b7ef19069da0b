// Declarations of the WebKit (WKWebView) API that the macOS backend uses, for the compile check
// only (tests/cocoa/check-syntax.sh). GNUstep has no WebKit, so this file stands in for the
// system framework's umbrella header on Linux. It is written by hand from Apple's published
// WebKit documentation and declares exactly the classes, protocols, methods and constants that
// src/platform/cocoa uses, with their documented signatures and the system version that
// introduced each. No part of a platform header is copied here. A real build on a Mac includes
// the system's <WebKit/WebKit.h> instead and never sees this file.
#pragma once

#import <AppKit/AppKit.h>

// The availability attribute is checked only when compiling for macOS; here it documents the
// version a call needs, which the backend guards with @available.
#define MIRVOLT_WK_MACOS(version) __attribute__((availability(macos, introduced = version)))

// Up to NS_ASSUME_NONNULL_END, a pointer with no annotation counts as nonnull. Only the exceptions
// are spelled out, so passing nil anywhere else draws a compiler warning.
NS_ASSUME_NONNULL_BEGIN

@class WKWebView;
// The classes refer to one another: WKFrameInfo, for one, points at a WKWebView that is declared
// last. A forward name is enough for a pointer type, but sending a message needs the full
// interface.
@class WKWebViewConfiguration;
@class WKWindowFeatures;
@class WKNavigation;
@class WKDownload;
@class WKContentRuleList;
@class WKHTTPCookieStore;

// Navigation and response policies.
typedef NS_ENUM(NSInteger, WKNavigationActionPolicy) {
  // The order is the reverse of the shell's NavigationAnswer, where Allow is 0 and Ignore is 1. A
  // plain cast would turn Allow into Cancel and Ignore into Allow, so the answer has to be mapped
  // by name.
  WKNavigationActionPolicyCancel = 0,
  WKNavigationActionPolicyAllow = 1,
  WKNavigationActionPolicyDownload MIRVOLT_WK_MACOS(11.3) = 2,
};

// The numbers match the action policy, but this type answers a later question: the action is
// decided before the request goes out, the response once its headers are known.
typedef NS_ENUM(NSInteger, WKNavigationResponsePolicy) {
  WKNavigationResponsePolicyCancel = 0,
  WKNavigationResponsePolicyAllow = 1,
  WKNavigationResponsePolicyDownload MIRVOLT_WK_MACOS(11.3) = 2,
};

typedef NS_ENUM(NSInteger, WKNavigationType) {
  // Other is -1, so these values cannot index a table directly and must stay in a signed type.
  WKNavigationTypeLinkActivated = 0,
  WKNavigationTypeFormSubmitted = 1,
  WKNavigationTypeBackForward = 2,
  WKNavigationTypeReload = 3,
  WKNavigationTypeFormResubmitted = 4,
  WKNavigationTypeOther = -1,
};

typedef NS_ENUM(NSInteger, WKUserScriptInjectionTime) {
  // At document start the script runs before the page's own scripts, so what it defines is already
  // there for them. At document end the markup has been parsed, but images and other subresources
  // may still be loading.
  WKUserScriptInjectionTimeAtDocumentStart = 0,
  WKUserScriptInjectionTimeAtDocumentEnd = 1,
};

typedef NS_ENUM(NSInteger, WKMediaCaptureType) {
  // These are consecutive values and not bits: Camera | Microphone is 0 | 1 = 1, which is
  // Microphone again and not CameraAndMicrophone (2). Compare with ==, never with a mask.
  WKMediaCaptureTypeCamera = 0,
  WKMediaCaptureTypeMicrophone = 1,
  WKMediaCaptureTypeCameraAndMicrophone = 2,
} MIRVOLT_WK_MACOS(12.0);

typedef NS_ENUM(NSInteger, WKPermissionDecision) {
  // Map the shell's PermissionAnswer by name here as well. There Allow is 0, Deny is 1 and
  // EngineDefault is 2, so a cast would turn Allow into Prompt, Deny into Grant and EngineDefault
  // into Deny.
  WKPermissionDecisionPrompt = 0,
  WKPermissionDecisionGrant = 1,
  WKPermissionDecisionDeny = 2,
} MIRVOLT_WK_MACOS(12.0);

typedef NS_OPTIONS(NSUInteger, WKAudiovisualMediaTypes) {
  // These are bits, to be tested with &. Audio | Video is 1 | 2 = 3, which is not equal to All,
  // because All sets every bit and so also covers media types added later.
  WKAudiovisualMediaTypeNone = 0,
  WKAudiovisualMediaTypeAudio = 1 << 0,
  WKAudiovisualMediaTypeVideo = 1 << 1,
  WKAudiovisualMediaTypeAll = NSUIntegerMax,
} MIRVOLT_WK_MACOS(10.12);

typedef NS_ENUM(NSInteger, WKCookiePolicy) {
  // Zero accepts cookies here, whereas zero refuses in the two navigation policies, so a zeroed
  // value is not a refusal.
  WKCookiePolicyAllow = 0,
  WKCookiePolicyDisallow = 1,
} MIRVOLT_WK_MACOS(14.0);

// The origin of a frame: protocol (scheme without ":"), host, and port (0 for the protocol's
// default port).
MIRVOLT_WK_MACOS(10.11)
@interface WKSecurityOrigin : NSObject
- (instancetype)init NS_UNAVAILABLE;
@property(nonatomic, readonly, copy) NSString* protocol;
@property(nonatomic, readonly, copy) NSString* host;
// When an origin is written out for comparison, a port of 0 has to be left out: 8443 adds ":8443",
// but 0 must add nothing. Writing ":0" would make an origin on its default port match no normal
// spelling of it.
@property(nonatomic, readonly) NSInteger port;
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKFrameInfo : NSObject <NSCopying>
@property(nonatomic, readonly, getter=isMainFrame) BOOL mainFrame;
// What a frame loaded does not always tell its origin: an about:blank frame usually inherits that
// of the document that created it. Decisions about who is asking belong on securityOrigin.
@property(nonatomic, readonly, copy) NSURLRequest* request;
@property(nonatomic, readonly) WKSecurityOrigin* securityOrigin MIRVOLT_WK_MACOS(10.11);
// The reference is weak, so it turns nil once the view is gone, even while the frame info is still
// held. Take it into a strong local before using it more than once.
@property(nonatomic, readonly, weak, nullable) WKWebView* webView MIRVOLT_WK_MACOS(10.13);
@end

MIRVOLT_WK_MACOS(11.0)
@interface WKContentWorld : NSObject
@property(class, nonatomic, readonly) WKContentWorld* pageWorld;
// Scripts in this world share the page's DOM but have their own global objects, so page scripts
// can neither see nor replace their variables.
@property(class, nonatomic, readonly) WKContentWorld* defaultClientWorld;
+ (WKContentWorld*)worldWithName:(NSString*)name;
// Nil for pageWorld and defaultClientWorld; only worlds made with worldWithName: carry a name, and
// asking again for the same name gives the same world.
@property(nullable, nonatomic, readonly, copy) NSString* name;
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKUserScript : NSObject <NSCopying>
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly
                inContentWorld:(WKContentWorld*)contentWorld MIRVOLT_WK_MACOS(11.0);
@property(nonatomic, readonly, copy) NSString* source;
// A script cannot be changed once made. To replace one, build a new object; the controller below
// only offers removal of all scripts at once, so the others must then be added again.
@property(nonatomic, readonly) WKUserScriptInjectionTime injectionTime;
// With NO the script also runs in every subframe, including frames from other sites, so its source
// must not assume it is in the host page.
@property(nonatomic, readonly, getter=isForMainFrameOnly) BOOL forMainFrameOnly;
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKScriptMessage : NSObject
@property(nonatomic, readonly, copy) id body;
@property(nullable, nonatomic, readonly, weak) WKWebView* webView;
// Tells which frame sent the message. Since subframes can reach a page-world handler too, check
// mainFrame or securityOrigin here before acting on body.
@property(nonatomic, readonly, copy) WKFrameInfo* frameInfo;
// The name the handler was registered under, which lets one handler object serve several names.
@property(nonatomic, readonly, copy) NSString* name;
@property(nonatomic, readonly) WKContentWorld* world MIRVOLT_WK_MACOS(11.0);
@end

@class WKUserContentController;

// A message handler without replies (the only kind before macOS 11): a handler added without a
// content world is reachable from the page world of every frame.
@protocol WKScriptMessageHandler <NSObject>
@required
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message;
@end

// A message handler whose reply settles the page's promise: a non-nil errorMessage rejects it
// with an Error object, otherwise it resolves with the reply value.
MIRVOLT_WK_MACOS(11.0)
@protocol WKScriptMessageHandlerWithReply <NSObject>
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:
                     (void (^)(id _Nullable reply, NSString* _Nullable errorMessage))replyHandler;
// The reply may be sent after the method returns, but the page's promise stays pending until then,
// so each path through a handler has to end in one call of replyHandler.
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKUserContentController : NSObject <NSSecureCoding>
@property(nonatomic, readonly, copy) NSArray<WKUserScript*>* userScripts;
- (void)addUserScript:(WKUserScript*)userScript;
- (void)removeAllUserScripts;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler
                           name:(NSString*)name;
- (void)addScriptMessageHandlerWithReply:(id<WKScriptMessageHandlerWithReply>)scriptMessageHandler
                            contentWorld:(WKContentWorld*)contentWorld
                                    name:(NSString*)name MIRVOLT_WK_MACOS(11.0);
- (void)removeAllScriptMessageHandlers MIRVOLT_WK_MACOS(11.0);
- (void)addContentRuleList:(WKContentRuleList*)contentRuleList MIRVOLT_WK_MACOS(10.13);
// The controller retains its handlers. A handler that also owns the web view forms a retain cycle,
// which lasts until the handlers are removed. Adding a second handler with the same name in the
// same content world raises an exception.
@end

// A compiled content-blocker rule list, made by WKContentRuleListStore.
MIRVOLT_WK_MACOS(10.13)
@interface WKContentRuleList : NSObject
@property(nonatomic, readonly, copy) NSString* identifier;
@end

MIRVOLT_WK_MACOS(10.13)
@interface WKContentRuleListStore : NSObject
+ (instancetype)defaultStore;
- (void)compileContentRuleListForIdentifier:(NSString*)identifier
                     encodedContentRuleList:(NSString*)encodedContentRuleList
                          completionHandler:(void (^)(WKContentRuleList* _Nullable,
                                                      NSError* _Nullable))completionHandler;
- (void)lookUpContentRuleListForIdentifier:(NSString*)identifier
                         completionHandler:(void (^)(WKContentRuleList* _Nullable,
                                                     NSError* _Nullable))completionHandler;
// The store keeps compiled lists on disk by identifier, so a lookup can spare a compilation in a
// later run. A lookup does not compare the rule text: if the rules change, the identifier must
// change too, or the list must be compiled again.
@end

MIRVOLT_WK_MACOS(10.13)
@interface WKHTTPCookieStore : NSObject
- (void)setCookiePolicy:(WKCookiePolicy)policy
      completionHandler:(void (^_Nullable)(void))completionHandler MIRVOLT_WK_MACOS(14.0);
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKPreferences : NSObject <NSSecureCoding>
@property(nonatomic) BOOL javaScriptCanOpenWindowsAutomatically;
@property(nonatomic) BOOL tabFocusesLinks MIRVOLT_WK_MACOS(10.12.4);
// Only the getter is renamed: code reads isFraudulentWebsiteWarningEnabled but sets
// fraudulentWebsiteWarningEnabled.
@property(nonatomic, getter=isFraudulentWebsiteWarningEnabled)
    BOOL fraudulentWebsiteWarningEnabled MIRVOLT_WK_MACOS(10.15);
@end

MIRVOLT_WK_MACOS(10.11)
@interface WKWebsiteDataRecord : NSObject
@property(nonatomic, readonly, copy) NSString* displayName;
// A record stands for a whole site, so removing it cannot single out one subdomain.
@end

MIRVOLT_WK_MACOS(10.11)
@interface WKWebsiteDataStore : NSObject <NSSecureCoding>
+ (WKWebsiteDataStore*)defaultDataStore;
+ (WKWebsiteDataStore*)nonPersistentDataStore;
- (instancetype)init NS_UNAVAILABLE;
// NO for a store from nonPersistentDataStore, which keeps its data in memory. Each call of that
// method makes a separate store, so views share a session only when they are given the same
// object.
@property(nonatomic, readonly, getter=isPersistent) BOOL persistent;
+ (NSSet<NSString*>*)allWebsiteDataTypes;
- (void)fetchDataRecordsOfTypes:(NSSet<NSString*>*)dataTypes
              completionHandler:(void (^)(NSArray<WKWebsiteDataRecord*>*))completionHandler;
- (void)removeDataOfTypes:(NSSet<NSString*>*)dataTypes
           forDataRecords:(NSArray<WKWebsiteDataRecord*>*)dataRecords
        completionHandler:(void (^)(void))completionHandler;
// Belongs to this data store, so a cookie policy set on it affects the web views that use the
// store and no others.
@property(nonatomic, readonly) WKHTTPCookieStore* httpCookieStore MIRVOLT_WK_MACOS(10.13);
// Selective clearing takes two asynchronous steps: fetch the records, choose among them in the
// completion handler, then pass the chosen ones to the removal. The data is gone only when the
// second handler runs.
@end

// One request of the web view to a URL scheme handler. The handler answers with a response,
// then data, then didFinish (or fails it), and stops once the web view stops the task.
MIRVOLT_WK_MACOS(10.13)
@protocol WKURLSchemeTask <NSObject>
@property(nonatomic, readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
// Data may arrive in several pieces, but didFinish and didFailWithError: each end the task, so
// only one of them may be called. WebKit raises an exception for a call out of order, after the
// end or after the task was stopped.
@end

MIRVOLT_WK_MACOS(10.13)
@protocol WKURLSchemeHandler <NSObject>
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
// A handler that answers asynchronously has to remember which tasks are live and forget one as
// soon as it is stopped, so that work finishing late does not touch it.
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKWebViewConfiguration : NSObject <NSSecureCoding, NSCopying>
@property(nonatomic, strong) WKUserContentController* userContentController;
// Set this before the view is created: WKWebView copies its configuration, so a store assigned to
// the original afterwards does not reach the view.
@property(nonatomic, strong) WKWebsiteDataStore* websiteDataStore MIRVOLT_WK_MACOS(10.11);
// The copy is shallow: preferences and userContentController remain the same objects, so changes
// made inside them later still reach the view.
@property(nonatomic, strong) WKPreferences* preferences;
// Names the media that must wait for a user gesture, so None lets everything autoplay and All
// holds everything back.
@property(nonatomic)
    WKAudiovisualMediaTypes mediaTypesRequiringUserActionForPlayback MIRVOLT_WK_MACOS(10.12);
@property(nonatomic) BOOL allowsAirPlayForMediaPlayback MIRVOLT_WK_MACOS(10.11);
@property(nullable, nonatomic, copy) NSString* applicationNameForUserAgent MIRVOLT_WK_MACOS(10.11);
- (void)setURLSchemeHandler:(nullable id<WKURLSchemeHandler>)urlSchemeHandler
               forURLScheme:(NSString*)urlScheme MIRVOLT_WK_MACOS(10.13);
- (nullable id<WKURLSchemeHandler>)urlSchemeHandlerForURLScheme:(NSString*)urlScheme
    MIRVOLT_WK_MACOS(10.13);
// Register scheme handlers before creating the view. WebKit raises an exception for a scheme it
// handles itself, such as https, and for one that already has a handler.
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKNavigationAction : NSObject
@property(nonatomic, readonly, copy) WKFrameInfo* sourceFrame;
// Nil when the navigation aims at a new window. This separates the three cases: nil is a new
// window, a target with mainFrame set is the top level, and any other target is a subframe.
@property(nullable, nonatomic, readonly, copy) WKFrameInfo* targetFrame;
@property(nonatomic, readonly) WKNavigationType navigationType;
@property(nonatomic, readonly, copy) NSURLRequest* request;
@property(nonatomic, readonly) NSEventModifierFlags modifierFlags;
@property(nonatomic, readonly) NSInteger buttonNumber;
@property(nonatomic, readonly) BOOL shouldPerformDownload MIRVOLT_WK_MACOS(11.3);
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKNavigationResponse : NSObject
@property(nonatomic, readonly, getter=isForMainFrame) BOOL forMainFrame;
// Typed as the base class, because a response from a custom scheme need not be HTTP. Check for
// NSHTTPURLResponse before reading headers such as Content-Disposition.
@property(nonatomic, readonly, copy) NSURLResponse* response;
// Speaks only of the media type: an HTML page sent as an attachment still gives YES, so the
// disposition has to be checked separately.
@property(nonatomic, readonly) BOOL canShowMIMEType;
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKWindowFeatures : NSObject
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKNavigation : NSObject
@end

MIRVOLT_WK_MACOS(10.12)
@interface WKOpenPanelParameters : NSObject
@property(nonatomic, readonly) BOOL allowsMultipleSelection;
@property(nonatomic, readonly) BOOL allowsDirectories MIRVOLT_WK_MACOS(10.13.4);
@end

MIRVOLT_WK_MACOS(11.3)
@protocol WKDownloadDelegate <NSObject>
@required
- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler;
// A nil destination cancels the download. Otherwise it must be a file URL in an existing
// directory, naming a file that does not exist yet.
@optional
- (void)downloadDidFinish:(WKDownload*)download;
- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(nullable NSData*)resumeData;
@end

MIRVOLT_WK_MACOS(11.3)
@interface WKDownload : NSObject
@property(nonatomic, readonly, nullable) NSURLRequest* originalRequest;
@property(nonatomic, readonly, weak, nullable) WKWebView* webView;
// Weak, so something else must keep the delegate alive for as long as the download runs.
@property(nonatomic, weak) id<WKDownloadDelegate> delegate;
- (void)cancel:(void (^_Nullable)(NSData* _Nullable resumeData))completionHandler;
@end

@protocol WKNavigationDelegate <NSObject>
@optional
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download MIRVOLT_WK_MACOS(11.3);
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download MIRVOLT_WK_MACOS(11.3);
- (void)webView:(WKWebView*)webView didCommitNavigation:(null_unspecified WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge*)challenge
                    completionHandler:(void (^)(NSURLSessionAuthChallengeDisposition,
                                                NSURLCredential* _Nullable))completionHandler;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView MIRVOLT_WK_MACOS(10.11);
// WebKit asks whether the delegate implements each optional method, so a mistyped selector
// compiles and is simply never called. Where a decision or completion handler is passed, it must
// be called exactly once on every path; WebKit raises an exception if it is dropped.
@end

@protocol WKUIDelegate <NSObject>
@optional
- (nullable WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(nullable NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* _Nullable result))completionHandler;
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler
    MIRVOLT_WK_MACOS(10.12);
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision decision))decisionHandler
    MIRVOLT_WK_MACOS(12.0);
- (void)webViewDidClose:(WKWebView*)webView MIRVOLT_WK_MACOS(10.11);
// The page's script waits in alert, confirm and prompt until the completion handler runs. NO makes
// confirm return false and nil makes prompt return null; nil URLs mean no file was chosen, and a
// nil web view means no window opens.
@end

MIRVOLT_WK_MACOS(10.10)
@interface WKWebView : NSView
@property(nonatomic, readonly, copy) WKWebViewConfiguration* configuration;
// Both delegates are weak: the view does not keep them alive, and once they are gone it falls back
// to WebKit's defaults without any error.
@property(nullable, nonatomic, weak) id<WKNavigationDelegate> navigationDelegate;
@property(nullable, nonatomic, weak) id<WKUIDelegate> UIDelegate;
// Can already name a page that is still loading. For the address of the committed document, read
// it when didCommitNavigation: arrives.
@property(nullable, nonatomic, readonly, copy) NSURL* URL;
@property(nullable, nonatomic, readonly, copy) NSString* title;
@property(nonatomic) BOOL allowsBackForwardNavigationGestures;
@property(nonatomic) BOOL allowsMagnification;
@property(nonatomic) BOOL allowsLinkPreview MIRVOLT_WK_MACOS(10.11);
// Replaces the whole user agent string, while applicationNameForUserAgent in the configuration
// only adds to the engine's own.
@property(nullable, nonatomic, copy) NSString* customUserAgent MIRVOLT_WK_MACOS(10.11);
// Setting nil restores the default colour, and reading never gives nil, so a nil check cannot tell
// whether a colour was set.
@property(null_resettable, nonatomic, copy) NSColor* underPageBackgroundColor MIRVOLT_WK_MACOS(12.0)
    ;
- (instancetype)initWithFrame:(NSRect)frame
                configuration:(WKWebViewConfiguration*)configuration NS_DESIGNATED_INITIALIZER;
- (nullable WKNavigation*)loadRequest:(NSURLRequest*)request;
- (nullable WKNavigation*)loadHTMLString:(NSString*)string baseURL:(nullable NSURL*)baseURL;
- (nullable WKNavigation*)goBack;
- (nullable WKNavigation*)goForward;
- (nullable WKNavigation*)reload;
- (void)evaluateJavaScript:(NSString*)javaScriptString
                   inFrame:(nullable WKFrameInfo*)frame
            inContentWorld:(WKContentWorld*)contentWorld
         completionHandler:
             (void (^_Nullable)(id _Nullable result, NSError* _Nullable error))completionHandler
    MIRVOLT_WK_MACOS(11.0);
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:
             (void (^_Nullable)(id _Nullable result, NSError* _Nullable error))completionHandler;
// Evaluation is asynchronous. In the longer form a nil frame means the main frame; the shorter
// form runs in the main frame's page world, where page scripts can have changed the globals it
// uses.
@end

NS_ASSUME_NONNULL_END
