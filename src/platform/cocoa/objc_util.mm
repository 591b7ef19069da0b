// Conversions between the core's UTF-8 text and Foundation's strings and objects.
#import "platform/cocoa/objc_parts.h"

namespace mirvolt::cocoa {

NSString* toNSString(std::string_view text) {
  NSString* made = [[[NSString alloc] initWithBytes:text.data()
                                             length:text.size()
                                           encoding:NSUTF8StringEncoding] autorelease];
  return made ? made : @"";
}

std::string fromNSString(NSString* text) {
  if (!text) return {};
  const char* utf8 = [text UTF8String];
  return utf8 ? std::string(utf8) : std::string();
}

std::string serialisedOrigin(WKSecurityOrigin* origin) {
  if (!origin) return {};
  std::string serialised = fromNSString([origin protocol]) + "://" + fromNSString([origin host]);
  if ([origin port] != 0) serialised += ":" + std::to_string([origin port]);
  return serialised;
}

std::string describe(NSException* exception) {
  if (!exception) return "unknown Objective-C exception";
  return fromNSString([exception name]) + ": " + fromNSString([exception reason]);
}

}  // namespace mirvolt::cocoa
