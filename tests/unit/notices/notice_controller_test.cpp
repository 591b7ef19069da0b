// The window's notices and retries as whole sequences of what a backend observes: each step
// feeds one event (or lets time pass, firing the timers that fall due) and checks what the
// window then shows and has done. The harness carries the effects out as a backend would and
// fails a case whose effects contradict each other (a timer cancelled that is not running).
#include "core/notices/notice_controller.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mirvolt::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr std::string_view kOrigin = "https://dash.example.com:9443";
constexpr std::string_view kHostPage = "mirvolt://localhost";

const std::string kRefused = "Mirvolt cannot reach dash.example.com: nothing answers on port 9443.";
const std::string kFramed =
    "Mirvolt cannot show dash.example.com: the site does not allow itself to be shown inside "
    "another page (X-Frame-Options: deny).";
const std::string kFramedByPolicy =
    "Mirvolt cannot show dash.example.com: the site does not allow itself to be shown inside "
    "another page (Content-Security-Policy: frame-ancestors 'none').";
// Also the text for a report with nothing in it, when no response of the same load explains the
// failure.
const std::string kConnectionFailed =
    "Mirvolt cannot reach dash.example.com: the connection failed.";
const std::string kCertificate =
    "Mirvolt cannot reach dash.example.com: the site's certificate is not trusted (expired).";
const std::string kWaiting = "Waiting for dash.example.com to answer\u2026";
const std::string kNoWindows = "Mirvolt does not open new windows";
const std::string kNoDownload = "Mirvolt does not save downloads: report.pdf";
// Stands for "nothing" in two checks: no notice on screen, and no standard-error line written yet.
const std::string kNone = "-";  // no notice on screen

// Starts with a space because it is appended to the cause. The rows expect 2, 4, 8 and 16 s for
// the first four failures in a row and 60 s for the sixth. At the full two seconds the text says 0
// s and nothing is loaded yet; the try starts within the next 10 ms, hence waits such as 2010 ms.
std::string inS(int seconds) { return " Trying again in " + std::to_string(seconds) + " s."; }
// Stands from the start of a try until that try is settled. The button is gone meanwhile, so a
// second try cannot be asked for.
const std::string kNow = " Trying again now.";

// --- the events -------------------------------------------------------------------------------

enum class Ev {
  // Starts the time after which a silent site gets the waiting notice, 4 s, unless a failure
  // notice is up or a dialog is open.
  HostPage,
  // Ends what belongs to the host page: its notice goes, and responses or ends that still arrive
  // have no effect.
  OtherDocument,
  // A refusing header is kept and shows nothing by itself; the notice comes when the document
  // finishes or fails. The kept response belongs to one load and must not explain the failure of
  // the next.
  Response,
  // A finished document can still be a failure: with a kept DENY it brings the framing notice, and
  // without a cause it hides the notice and sets the retry delays back to 2 s.
  Finished,
  Failed,
  // The site is known to have answered, with no headers given: enough to end the waiting notice.
  Answered,
  Gone,
  Network,
  Dropped,
  DialogOpened,
  DialogClosed,
  SaveNotice,  // a download's progress or result
  Click,
  Wait,
  FireCancelled,  // a timer that was cancelled fires anyway
};

// One flat record for the different kinds of event. Feeding a step reads only the field that
// belongs to its kind, so the others can keep their defaults.
struct In {
  Ev ev = Ev::Wait;
  FrameResponse response;
  FrameLoadReport failure;
  WebProcessEnd end = WebProcessEnd::Crashed;
  bool available = true;
  DroppedRequest dropped;
  Notice notice;
  milliseconds wait{0};
};

// Shared by the builders below, which then set the one field their event carries.
In event(Ev ev) {
  In in;
  in.ev = ev;
  return in;
}
// A host page load asked for by the controller does not lead to this event by itself. A row that
// wants the try to go on has to feed it after the step that counts the load.
In hostPage() { return event(Ev::HostPage); }
In otherDocument() { return event(Ev::OtherDocument); }
In response(int status, std::string xfo = {}) {
  In in = event(Ev::Response);
  in.response.status = status;
  in.response.xFrameOptions = std::move(xfo);
  return in;
}
In responseWithPolicy(int status, std::string csp) {
  In in = event(Ev::Response);
  in.response.status = status;
  in.response.contentSecurityPolicy = std::move(csp);
  return in;
}
In finished() { return event(Ev::Finished); }
// Given an empty report, this is an engine that failed the document without saying why. The kept
// response then decides: with deny it is a framing refusal, without any response a failed
// connection that is tried again.
In failedWith(FrameLoadReport report) {
  In in = event(Ev::Failed);
  in.failure = std::move(report);
  return in;
}
// Cancelled is the special value here: with no refusing response it settles nothing, so a failure
// notice stays up and the next failure goes on to 4 s instead of starting at 2 s.
In failed(NetworkError error) {
  FrameLoadReport report;
  report.networkError = error;
  return failedWith(report);
}
// Certificate problems wait for the user: the row lets 300 s pass and has the network go and
// return, and still expects no load.
In failedTls(std::uint32_t problems) {
  FrameLoadReport report;
  report.tlsProblems = problems;
  return failedWith(report);
}
// What a backend that read the headers itself reports for a document the engine stopped.
In stoppedWithHeaders(int status, std::string xfo) {
  FrameLoadReport report;
  // Alone this would settle nothing; the header set below turns it into a framing refusal,
  // although no response event came before it.
  report.networkError = NetworkError::Cancelled;
  report.status = status;
  report.xFrameOptions = std::move(xfo);
  return failedWith(report);
}
In answered() { return event(Ev::Answered); }
// The reason matters: a process the shell ended itself is neither reloaded nor counted, while a
// crash and an exceeded memory limit count alike.
In gone(WebProcessEnd why) {
  In in = event(Ev::Gone);
  in.end = why;
  return in;
}
// Only a change from down to up is a return. Reported up when it was never down, or twice in a
// row, the network starts no try.
In network(bool available) {
  In in = event(Ev::Network);
  in.available = available;
  return in;
}
// The address is kept with the notice and opened only by a click, which also hides the notice.
In newWindow(std::string url) {
  In in = event(Ev::Dropped);
  in.dropped = {DroppedKind::NewWindow, true, std::move(url), {}};
  return in;
}
// Its notice names the file and has no button. Like that for a new window it hides after 5 s, and
// a second such notice starts the time again: after a first one 3 s old, the second is still up 4
// s later and gone at 5.
In download(std::string name) {
  In in = event(Ev::Dropped);
  in.dropped = {DroppedKind::Download, true, "https://dash.example.com/x", std::move(name)};
  return in;
}
// Openings are counted. With two dialogs open, the first close starts nothing and the second
// starts the full 4 s again, not what was left of it.
In dialogOpened() { return event(Ev::DialogOpened); }
// Starts the waiting time only if the host page is up and still unanswered. A close with no dialog
// open is ignored and must not push the count below zero, or the next waiting time would go wrong.
In dialogClosed() { return event(Ev::DialogClosed); }
// Without hideAfter the notice stays until another event replaces it, as progress does. Such a
// notice shown over one that hides by itself must also cancel that one's timer, or the old timer
// would take the new text away.
In saving(std::string text, std::optional<std::chrono::seconds> hideAfter = std::nullopt,
          std::string path = {}) {
  In in = event(Ev::SaveNotice);
  in.notice.text = std::move(text);
  in.notice.hideAfter = hideAfter;
  // A path makes it a finished download with a button; the path itself travels in actionUrl.
  if (!path.empty()) {
    in.notice.action = NoticeAction::ShowInFolder;
    in.notice.actionUrl = std::move(path);
  }
  return in;
}
// Reaches the controller whether or not a button is on screen, so a row can click twice and expect
// the second click to do nothing.
In click() { return event(Ev::Click); }
// Only the harness's own time moves; the test does not sleep, so a wait of 300 s costs nothing.
In wait(milliseconds ms) {
  In in = event(Ev::Wait);
  in.wait = ms;
  return in;
}
// A backend may have a timer's call already on its way when the timer is cancelled. The controller
// must know the id as stale and ignore it.
In fireCancelled() { return event(Ev::FireCancelled); }

// --- what is checked after a step (only the fields given) -------------------------------------

struct Expect {
  // An unset field is not checked, so a step states just what matters to it and says nothing about
  // the rest.
  std::optional<std::string> notice;  // its text, or kNone
  // None is met both by a notice without a button and by no notice at all.
  std::optional<NoticeAction> action;
  // This and the other counts are totals since the start of the case, not what the step added;
  // repeating loads(1) in a later step therefore claims that no further load happened.
  std::optional<int> loadCount;          // host page loads so far
  std::optional<int> errorCount;         // standard-error lines so far
  std::optional<std::string> lastError;  // the last standard-error line
  std::optional<int> stoppedCount;       // stopped pages so far
  // An empty string is a real expectation: nothing has been handed to the browser so far.
  std::optional<std::string> openedUrl;  // the last address handed to the browser
  std::optional<std::string> shownFile;  // the last file shown in its folder
  // Catches a timer left behind. A planned try needs two, one for the try and one for its
  // countdown; an answered page without a notice needs none.
  std::optional<int> timerCount;         // timers running
  // Stricter than checking the notice: an effect that leaves the screen as it was, such as showing
  // the same text again, fails the step too.
  bool quiet = false;                    // the step had no effect at all

  // Like the setters below it returns a changed copy, so calls can be chained in any order and the
  // shared starting value stays as it is.
  Expect shows(std::string text) const {
    return with([&](Expect& e) { e.notice = text; });
  }
  Expect button(NoticeAction a) const {
    return with([&](Expect& e) { e.action = a; });
  }
  Expect loads(int n) const {
    return with([&](Expect& e) { e.loadCount = n; });
  }
  Expect errors(int n) const {
    return with([&](Expect& e) { e.errorCount = n; });
  }
  Expect wrote(std::string line) const {
    return with([&](Expect& e) { e.lastError = line; });
  }
  Expect stopped(int n) const {
    return with([&](Expect& e) { e.stoppedCount = n; });
  }
  Expect opened(std::string url) const {
    return with([&](Expect& e) { e.openedUrl = url; });
  }
  Expect showedFile(std::string path) const {
    return with([&](Expect& e) { e.shownFile = path; });
  }
  Expect running(int n) const {
    return with([&](Expect& e) { e.timerCount = n; });
  }
  Expect nothingDone() const {
    return with([](Expect& e) { e.quiet = true; });
  }

 private:
  // Copies first and changes the copy, which is what lets the setters be const and be called on a
  // const object.
  template <typename F>
  Expect with(F change) const {
    Expect e = *this;
    change(e);
    return e;
  }
};

// The starting point of each expectation, and by itself a step that checks nothing. It is const
// and has no initializer, so a new member of a plain type needs a default value in the struct or
// this line does not compile.
const Expect expect;

struct Step {
  In in;
  Expect expect;
};

struct Case {
  // Used as the test's name as well as in messages: letters, digits and underscores only, and no
  // name twice.
  const char* name;
  std::vector<Step> steps;
};

// --- a backend that carries the effects out ---------------------------------------------------

struct Window {
  // The time the controller sees, moved by the harness alone. That makes limits exact: web process
  // restarts count within a minute, and after a wait of precisely 60 s the three earlier ones no
  // longer do.
  milliseconds now{0};
  // The clock captures this window by address and reads its time at each call, so a window must
  // not be copied or moved. The time is declared above the controller and thus set before the
  // controller is built. The 1000 h keep the clock well away from its epoch.
  NoticeController controller{std::string(kOrigin), std::string(kHostPage), [this] {
                                return NoticeController::Clock::time_point{} + 1000h + now;
                              }};
  // Holds a timer only while it runs; it leaves when it fires or is cancelled, which the two
  // checks on starting and cancelling rely on.
  std::map<TimerId, milliseconds> timers;  // running: when each is due
  // In the order of cancelling and never emptied, so the last entry is the one that a late firing
  // uses.
  std::vector<TimerId> cancelled;
  std::optional<Notice> shown;
  int loads = 0;
  int stopped = 0;
  std::vector<std::string> errors;
  std::string opened;
  std::string shownFile;
  // Counts effects of each kind, also those that change nothing else here, so that a quiet step
  // can be told by comparing two values.
  std::size_t effects = 0;

  // Carries the effects out in the order given. The order matters: a timer cancelled and started
  // again in one list is fine, while starting it first would fail the check below.
  void run(const NoticeEffects& out) {
    effects += out.size();
    for (const NoticeEffect& effect : out) {
      if (const auto* s = std::get_if<ShowNotice>(&effect)) shown = s->notice;
      // Leaves no notice at all rather than an empty one, so the checks see kNone and no button.
      if (std::holds_alternative<HideNotice>(effect)) shown.reset();
      if (const auto* t = std::get_if<StartTimer>(&effect)) {
        // A second start of a running timer would silently replace its due time in the map; a real
        // backend could end up with two timers for one id.
        EXPECT_FALSE(timers.contains(t->id)) << "timer " << t->id << " started twice";
        // Counted from the time of the event. During a wait that is the moment the earlier timer
        // fell due, not the end of the wait.
        timers[t->id] = now + t->delay;
      }
      if (const auto* t = std::get_if<CancelTimer>(&effect)) {
        // Reports a controller that lost track of its timers, for example one that cancels a timer
        // which has already fired.
        EXPECT_TRUE(timers.contains(t->id)) << "timer " << t->id << " cancelled, not running";
        timers.erase(t->id);
        cancelled.push_back(t->id);
      }
      // Only counted: the new page's commit is not simulated.
      if (std::holds_alternative<LoadHostPage>(effect)) ++loads;
      // Shown once the reloads are used up: three crashes within a minute are each reloaded, the
      // fourth shows the page, and later crashes neither show it again nor reload, even after
      // another two minutes.
      if (std::holds_alternative<ShowStoppedPage>(effect)) ++stopped;
      // Kept as a list because the rows check the number of lines as well as the last one: the
      // same cause failing again adds no line, another cause does, and so does the first cause
      // when it returns.
      if (const auto* w = std::get_if<WriteStandardError>(&effect)) errors.push_back(w->line);
      if (const auto* o = std::get_if<OpenAddressInBrowser>(&effect)) opened = o->url;
      if (const auto* f = std::get_if<ShowFileInFolder>(&effect)) shownFile = f->path;
    }
  }

  // Lets time pass, firing each timer as it falls due, earliest first.
  void advance(milliseconds by) {
    // Fixed before the loop, since the current time moves with each timer that fires.
    const milliseconds until = now + by;
    for (;;) {
      // Searched anew in each round, because a fired timer can start or cancel others. A countdown
      // that starts its next second each time is so followed through one long wait.
      auto next = timers.end();
      // A timer due exactly at the end of the wait still fires: after 3999 ms there is no waiting
      // notice, one millisecond later there is. Of two due at the same time the lower id goes
      // first, since the map is ordered by id and only an earlier time replaces the choice.
      for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->second <= until && (next == timers.end() || it->second < next->second)) next = it;
      if (next == timers.end()) break;
      // Copied out, because erasing the entry below makes the iterator invalid.
      const TimerId id = next->first;
      // The clock must stand at the due time while the controller handles the timer, or remaining
      // seconds and new timers would be reckoned from a wrong moment.
      now = next->second;
      // Taken out before the controller runs: a timer that has fired is no longer running, so its
      // id may be started again at once without counting as started twice.
      timers.erase(next);
      run(controller.onTimer(id));
    }
    // Covers the rest of the wait after the last timer, or the whole of it when none was due.
    now = until;
  }

  // Translates one event into one call of the controller and carries out what it returns, before
  // the step's expectations are looked at.
  void feed(const In& in) {
    switch (in.ev) {
      case Ev::HostPage: run(controller.onTopDocumentCommitted(true)); break;
      case Ev::OtherDocument: run(controller.onTopDocumentCommitted(false)); break;
      case Ev::Response: run(controller.onFrameResponse(in.response)); break;
      case Ev::Finished: run(controller.onFrameFinished()); break;
      case Ev::Failed: run(controller.onFrameFailed(in.failure)); break;
      case Ev::Answered: run(controller.onFrameAnswered()); break;
      case Ev::Gone: run(controller.onWebProcessGone(in.end)); break;
      // With a try planned, a return of the network starts it at once and drops its timer. With a
      // try already in flight, or a cause that waits for the user, it starts nothing.
      case Ev::Network: run(controller.onNetworkAvailable(in.available)); break;
      // Shown only if no failure notice is up. The other way round, a failure replaces this notice
      // and cancels its timer.
      case Ev::Dropped: run(controller.onDroppedRequest(in.dropped)); break;
      case Ev::DialogOpened: run(controller.onDialogOpened()); break;
      case Ev::DialogClosed: run(controller.onDialogClosed()); break;
      // Subject to the same precedence: while a failure notice is up, neither progress nor a
      // result takes its place.
      case Ev::SaveNotice: run(controller.onDownloadNotice(in.notice)); break;
      // What happens depends on the notice's action: a new try, opening the address, or showing
      // the file. The button's delay against stray clicks plays no part here.
      case Ev::Click: run(controller.onNoticeAction()); break;
      case Ev::Wait: advance(in.wait); break;
      case Ev::FireCancelled:
        // Ends only this function; the step's expectations are still checked afterwards.
        ASSERT_FALSE(cancelled.empty()) << "no timer was cancelled";
        // The entry stays in the list, so a second late firing uses the same id unless another
        // timer was cancelled in between. In the table's last case the second firing comes after
        // an answer, which has cancelled the waiting timer.
        run(controller.onTimer(cancelled.back()));
        break;
    }
  }
};

class NoticeSequences : public testing::TestWithParam<Case> {};

TEST_P(NoticeSequences, ShowAndDoWhatTheWindowShould) {
  const Case& c = GetParam();
  // One window lives through all steps of a case, so its counts, kept response and retry delay
  // build up from step to step, and no case sees those of another.
  Window window;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    // Must be read before the event is fed, as the comparison at the end of the loop is against
    // this value.
    const std::size_t before = window.effects;
    window.feed(step.in);
    const Expect& e = step.expect;
    // Steps are numbered from one here, as a reader counts the lines of a case.
    const std::string at = std::string(c.name) + ", step " + std::to_string(i + 1);
    if (e.notice) {
      // With no notice on screen the text compared is kNone, so a row states an empty screen in
      // the same way as a text.
      EXPECT_EQ(window.shown ? window.shown->text : kNone, *e.notice) << at;
    }
    if (e.action) {
      EXPECT_EQ(window.shown ? window.shown->action : NoticeAction::None, *e.action) << at;
    }
    if (e.loadCount) {
      EXPECT_EQ(window.loads, *e.loadCount) << at;
    }
    if (e.errorCount) {
      EXPECT_EQ(static_cast<int>(window.errors.size()), *e.errorCount) << at;
    }
    if (e.lastError) {
      // Before anything is written the last line counts as kNone, which avoids reading the back of
      // an empty list.
      EXPECT_EQ(window.errors.empty() ? kNone : window.errors.back(), *e.lastError) << at;
    }
    if (e.stoppedCount) {
      EXPECT_EQ(window.stopped, *e.stoppedCount) << at;
    }
    if (e.openedUrl) {
      EXPECT_EQ(window.opened, *e.openedUrl) << at;
    }
    if (e.shownFile) {
      EXPECT_EQ(window.shownFile, *e.shownFile) << at;
    }
    if (e.timerCount) {
      EXPECT_EQ(static_cast<int>(window.timers.size()), *e.timerCount) << at;
    }
    if (e.quiet) {
      // For a wait this covers each timer that fired during it, since all their effects went into
      // the same count.
      EXPECT_EQ(window.effects, before) << at;
    }
  }
}

using A = NoticeAction;
using N = NetworkError;

// The cases run from a single outage to the ways events get mixed up: answers after the page was
// left, a second end of one load, dialogs over either notice, a click during a try, late timers. A
// sequence is read as one story, so inserting a step changes what the later totals and delays must
// be.
INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeSequences,
    testing::Values(
        Case{"outage_retries_with_growing_delays_and_one_error_line_per_cause",
             {
                 {hostPage(), expect.shows(kNone)},
                 {failed(N::Refused),
                  expect.shows(kRefused + inS(2)).button(A::TryAgain).loads(0).errors(1)},
                 {wait(1000ms), expect.shows(kRefused + inS(1))},
                 {wait(1010ms), expect.shows(kRefused + kNow).button(A::None).loads(1)},
                 {hostPage(), expect.shows(kRefused + kNow)},
                 {failed(N::Refused), expect.shows(kRefused + inS(4)).errors(1)},
                 // The countdown counts for every try, not only the first.
                 {wait(1000ms), expect.shows(kRefused + inS(3))},
                 {wait(3010ms), expect.loads(2)},
                 {hostPage(), expect},
                 {failed(N::Refused), expect.shows(kRefused + inS(8)).errors(1)},
                 // Another cause is written once more, and so is the first when it comes back.
                 {wait(8010ms), expect.loads(3)},
                 {hostPage(), expect},
                 {failedWith(FrameLoadReport{}),
                  expect.shows(kConnectionFailed + inS(16)).errors(2).wrote(kConnectionFailed)},
                 {wait(16010ms), expect.loads(4)},
                 {hostPage(), expect},
                 {failedWith(FrameLoadReport{}), expect.errors(2)},
                 {wait(32010ms), expect.loads(5)},
                 {hostPage(), expect},
                 {failed(N::Refused), expect.shows(kRefused + inS(60)).errors(3).wrote(kRefused)},
             }},
        Case{"recovery_hides_the_notice_and_a_second_outage_starts_over",
             {
                 {hostPage(), expect},
                 {failed(N::Refused), expect.errors(1)},
                 {wait(2010ms), expect.loads(1)},
                 {hostPage(), expect},
                 {failed(N::Refused), expect.shows(kRefused + inS(4))},
                 {wait(4010ms), expect.loads(2)},
                 {hostPage(), expect},
                 {response(200), expect.shows(kRefused + kNow)},
                 {finished(), expect.shows(kNone).errors(1)},
                 // Only the first end of the document counts.
                 {finished(), expect.nothingDone()},
                 {wait(120s), expect.loads(2)},
                 // No failure is up any more: a slow answer gets the waiting notice again.
                 {hostPage(), expect},
                 {wait(4s), expect.shows(kWaiting)},
                 {failed(N::Refused), expect.shows(kRefused + inS(2)).errors(2)},
             }},
        Case{"countdown_reaches_zero_and_the_try_starts",
             {
                 {hostPage(), expect},
                 {failed(N::Refused), expect.shows(kRefused + inS(2))},
                 {wait(1000ms), expect.shows(kRefused + inS(1))},
                 {wait(1000ms), expect.shows(kRefused + inS(0)).loads(0)},
                 {wait(10ms), expect.shows(kRefused + kNow).loads(1)},
                 {wait(30s), expect.shows(kRefused + kNow).loads(1)},
             }},
        Case{"framing_refusal_waits_for_the_user_then_home_and_back",
             {
                 {hostPage(), expect},
                 {response(200, "DENY"), expect.shows(kNone)},
                 {finished(), expect.shows(kFramed).button(A::TryAgain).errors(1)},
                 {wait(300s), expect.shows(kFramed).loads(0)},
                 {otherDocument(), expect.shows(kNone)},
                 {response(200, "DENY"), expect.nothingDone()},
                 {finished(), expect.nothingDone()},
                 {hostPage(), expect},
                 // The engine stopped the document and dropped its response; the backend read
                 // the headers itself.
                 {stoppedWithHeaders(200, "deny"), expect.shows(kFramed).errors(2)},
                 {click(), expect.shows(kFramed + kNow).button(A::None).loads(1)},
             }},
        Case{"a_response_kept_until_the_engine_stops_the_document",
             {
                 {hostPage(), expect},
                 {response(200, "deny"), expect.shows(kNone)},
                 {failed(N::Cancelled), expect.shows(kFramed)},
                 // Only the first end of the document counts.
                 {finished(), expect.nothingDone()},
                 {click(), expect.loads(1)},
                 {hostPage(), expect},
                 {responseWithPolicy(200, "frame-ancestors 'none'"), expect.shows(kFramed + kNow)},
                 {failed(N::Cancelled), expect.shows(kFramedByPolicy).errors(2)},
             }},
        Case{"an_engine_decision_is_judged_by_the_response_or_without_one_a_failed_connection",
             {
                 {hostPage(), expect},
                 {response(200), expect},
                 {finished(), expect.shows(kNone)},
                 // The last load's response is not this load's.
                 {hostPage(), expect},
                 {failedWith(FrameLoadReport{}), expect.shows(kConnectionFailed + inS(2))},
                 {wait(2010ms), expect.loads(1)},
                 {hostPage(), expect},
                 {response(200, "deny"), expect},
                 {failedWith(FrameLoadReport{}), expect.shows(kFramed).errors(2)},
             }},
        Case{"a_load_replaced_on_purpose_settles_nothing",
             {
                 {hostPage(), expect},
                 {failed(N::Cancelled), expect.shows(kNone).errors(0)},
                 {wait(300s), expect.shows(kNone).loads(0)},
                 {hostPage(), expect},
                 {failed(N::Refused), expect.shows(kRefused + inS(2)).errors(1)},
                 // Nor does it end a failure: the notice stays, and the delays keep growing.
                 {wait(2010ms), expect.loads(1)},
                 {hostPage(), expect},
                 {failed(N::Cancelled), expect.shows(kRefused + kNow)},
                 {hostPage(), expect},
                 {failed(N::Refused), expect.shows(kRefused + inS(4)).errors(1)},
             }},
        Case{"certificate_problem_never_retried_by_itself",
             {
                 {hostPage(), expect},
                 {failedTls(kTlsExpired), expect.shows(kCertificate).button(A::TryAgain)},
                 {network(false), expect},
                 {network(true), expect.loads(0)},
                 {wait(300s), expect.shows(kCertificate).loads(0)},
             }},
        Case{"slow_answer_shows_the_waiting_notice_then_the_failure_replaces_it",
             {
                 {hostPage(), expect},
                 {wait(3999ms), expect.shows(kNone)},
                 {wait(1ms), expect.shows(kWaiting).button(A::None)},
                 {failed(N::TimedOut),
                  expect.shows("Mirvolt cannot reach dash.example.com: the connection timed out." +
                               inS(2))},
                 {wait(2010ms), expect.loads(1)},
                 // The try's host page keeps the failure notice: no waiting notice over it.
                 {hostPage(), expect},
                 {wait(5s),
                  expect.shows("Mirvolt cannot reach dash.example.com: the connection timed out." +
                               kNow)},
             }},
        Case{"waiting_notice_goes_once_the_document_answers",
             {
                 {hostPage(), expect},
                 {wait(4s), expect.shows(kWaiting)},
                 {answered(), expect.shows(kNone)},
                 {hostPage(), expect},
                 {wait(4s), expect.shows(kWaiting)},
                 {response(200), expect.shows(kNone)},
                 {finished(), expect.shows(kNone)},
             }},
        Case{"no_waiting_notice_while_a_dialog_waits_for_the_user_and_the_time_starts_over_after",
             {
                 {hostPage(), expect},
                 {wait(3s), expect},
                 // The sign-in dialog: the site has answered with its challenge.
                 {dialogOpened(), expect.running(0)},
                 {wait(60s), expect.shows(kNone)},
                 {dialogClosed(), expect.running(1)},
                 {wait(3999ms), expect.shows(kNone)},
                 {wait(1ms), expect.shows(kWaiting)},
                 // Opened while the waiting notice is up: it goes.
                 {dialogOpened(), expect.shows(kNone).running(0)},
                 // Two at once: the time starts over only once the last one closes.
                 {dialogOpened(), expect},
                 {dialogClosed(), expect.running(0)},
                 {wait(10s), expect.shows(kNone)},
                 {dialogClosed(), expect.running(1)},
                 {response(200), expect.shows(kNone).running(0)},
                 {finished(), expect.shows(kNone)},
             }},
        Case{"a_dialog_that_closes_after_the_answer_or_on_another_document_starts_no_time",
             {
                 {hostPage(), expect},
                 {dialogOpened(), expect},
                 {answered(), expect},
                 {dialogClosed(), expect.nothingDone()},
                 {wait(10s), expect.shows(kNone)},
                 // A host page load while a dialog is open waits for it to close.
                 {dialogOpened(), expect},
                 {hostPage(), expect.running(0)},
                 {wait(10s), expect.shows(kNone)},
                 {dialogClosed(), expect.running(1)},
                 {wait(4s), expect.shows(kWaiting)},
                 {dialogOpened(), expect.shows(kNone)},
                 {otherDocument(), expect},
                 {dialogClosed(), expect.nothingDone()},
                 // A close with no dialog open is not counted.
                 {dialogClosed(), expect.nothingDone()},
                 {hostPage(), expect.running(1)},
                 {wait(4s), expect.shows(kWaiting)},
             }},
        Case{"a_dialog_leaves_the_failure_notice_and_its_tries_alone",
             {
                 {hostPage(), expect},
                 {failed(N::Refused), expect.shows(kRefused + inS(2)).running(2)},
                 {dialogOpened(), expect.shows(kRefused + inS(2)).running(2)},
                 {wait(2010ms), expect.loads(1)},
                 {dialogClosed(), expect.shows(kRefused + kNow)},
                 {hostPage(), expect},
                 {wait(5s), expect.shows(kRefused + kNow)},
             }},
        Case{"an_answer_in_time_shows_no_waiting_notice",
             {
                 {hostPage(), expect},
                 {response(200), expect},
                 {wait(10s), expect.shows(kNone)},
                 {hostPage(), expect},
                 {otherDocument(), expect},
                 {wait(10s), expect.shows(kNone)},
             }},
        Case{"dropped_notice_hides_itself_and_a_second_restarts_its_time",
             {
                 {hostPage(), expect},
                 {response(200), expect},
                 {finished(), expect},
                 {newWindow("https://other.example/page"),
                  expect.shows(kNoWindows).button(A::OpenInBrowser)},
                 {wait(3s), expect.shows(kNoWindows)},
                 {download("report.pdf"), expect.shows(kNoDownload).button(A::None)},
                 {wait(4s), expect.shows(kNoDownload)},
                 {wait(1s), expect.shows(kNone)},
             }},
        Case{"failure_notice_replaces_a_dropped_notice_and_is_not_replaced_by_one",
             {
                 {hostPage(), expect},
                 {newWindow("https://other.example/page"), expect.shows(kNoWindows)},
                 // The try and its countdown run; the dropped notice's timer went with it.
                 {failed(N::Refused), expect.shows(kRefused + inS(2)).running(2)},
                 {newWindow("https://other.example/page"), expect.shows(kRefused + inS(2))},
                 {wait(1s), expect.shows(kRefused + inS(1))},
                 // The dropped notice's time has passed: the failure notice stays.
                 {wait(5s), expect.shows(kRefused + kNow)},
             }},
        Case{"a_download_is_followed_to_show_in_folder_which_acts_only_on_the_click",
             {
                 {hostPage(), expect},
                 {response(200), expect},
                 {finished(), expect},
                 {saving("Saving flows.json\u2026 0%"),
                  expect.shows("Saving flows.json\u2026 0%").button(A::None).running(0)},
                 {saving("Saving flows.json\u2026 50%"),
                  expect.shows("Saving flows.json\u2026 50%")},
                 {saving("Saved flows.json", 10s, "/home/ann/Downloads/flows.json"),
                  expect.shows("Saved flows.json").button(A::ShowInFolder).showedFile("")},
                 {wait(9s), expect.shows("Saved flows.json")},
                 {click(), expect.shows(kNone).showedFile("/home/ann/Downloads/flows.json")},
                 {click(), expect.nothingDone()},
                 {saving("Saved b.csv", 10s, "/tmp/b.csv"), expect.shows("Saved b.csv")},
                 {wait(10s), expect.shows(kNone).showedFile("/home/ann/Downloads/flows.json")},
                 // A progress notice over one that goes by itself stays: that one's time went.
                 {saving("Saved c.csv", 10s, "/tmp/c.csv"), expect.shows("Saved c.csv")},
                 {wait(5s), expect},
                 {saving("Saving d.csv 0%"), expect.shows("Saving d.csv 0%").running(0)},
                 {wait(10s), expect.shows("Saving d.csv 0%")},
             }},
        Case{
            "a_download_notice_never_replaces_the_failure_notice",
            {
                {hostPage(), expect},
                {failed(N::Refused), expect.shows(kRefused + inS(2))},
                {saving("Saving flows.json\u2026 0%"), expect.shows(kRefused + inS(2))},
                {saving("Saved flows.json", 10s, "/x/flows.json"), expect.shows(kRefused + inS(2))},
            }},
        Case{"open_in_browser_only_on_the_click",
             {
                 {newWindow("https://other.example/page"), expect.opened("")},
                 {click(), expect.shows(kNone).opened("https://other.example/page")},
                 {click(), expect.nothingDone()},
             }},
        Case{"network_back_starts_a_planned_try_at_once",
             {
                 {network(true), expect.nothingDone()},
                 {hostPage(), expect},
                 {failed(N::Unreachable), expect.loads(0)},
                 // Reported up while it was never down: not a return.
                 {network(true), expect.loads(0)},
                 {network(false), expect.loads(0)},
                 {wait(500ms), expect},
                 {network(true),
                  expect
                      .shows("Mirvolt cannot reach dash.example.com: there is no network route "
                             "to it." +
                             kNow)
                      .loads(1)},
                 // The planned try's timer is gone with its plan.
                 {wait(10s), expect.loads(1)},
                 // The try fails: reported up again, the network has not come back; it comes back
                 // a second time once it went down again.
                 {hostPage(), expect},
                 {failed(N::Unreachable), expect.loads(1)},
                 {network(true), expect.loads(1)},
                 {network(false), expect.loads(1)},
                 {network(true), expect.loads(2)},
             }},
        Case{"try_again_while_a_try_is_in_flight_does_nothing",
             {
                 {hostPage(), expect},
                 {failed(N::Refused), expect.button(A::TryAgain)},
                 {click(), expect.shows(kRefused + kNow).button(A::None).loads(1)},
                 {click(), expect.loads(1)},
                 {network(false), expect},
                 {network(true), expect.loads(1)},
                 {wait(60s), expect.loads(1)},
                 {hostPage(), expect},
                 {failed(N::Refused), expect.shows(kRefused + inS(4)).button(A::TryAgain)},
             }},
        Case{"web_process_crashes_reload_up_to_the_limit_then_stop_once",
             {
                 {gone(WebProcessEnd::TerminatedByShell), expect.loads(0).stopped(0)},
                 {gone(WebProcessEnd::Crashed), expect.loads(1)},
                 {gone(WebProcessEnd::ExceededMemoryLimit), expect.loads(2)},
                 {gone(WebProcessEnd::Crashed), expect.loads(3).stopped(0)},
                 {gone(WebProcessEnd::Crashed), expect.loads(3).stopped(1)},
                 {gone(WebProcessEnd::Crashed), expect.loads(3).stopped(1)},
                 {wait(120s), expect},
                 {gone(WebProcessEnd::Crashed), expect.loads(3).stopped(1)},
             }},
        Case{"web_process_restarts_counted_within_a_minute",
             {
                 {gone(WebProcessEnd::Crashed), expect.loads(1)},
                 {gone(WebProcessEnd::Crashed), expect.loads(2)},
                 {gone(WebProcessEnd::Crashed), expect.loads(3)},
                 {wait(60s), expect},
                 {gone(WebProcessEnd::Crashed), expect.loads(4).stopped(0)},
             }},
        Case{"a_cancelled_timer_that_fires_does_nothing",
             {
                 {hostPage(), expect},
                 {failed(N::Refused), expect},
                 // The try starts before its timer: the timer is cancelled.
                 {click(), expect.loads(1)},
                 {fireCancelled(), expect.nothingDone()},
                 {hostPage(), expect},
                 {response(200), expect},
                 {finished(), expect.shows(kNone)},
                 {hostPage(), expect},
                 {answered(), expect},
                 {fireCancelled(), expect.nothingDone()},
                 {wait(60s), expect.shows(kNone).loads(1)},
             }}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace mirvolt::core
