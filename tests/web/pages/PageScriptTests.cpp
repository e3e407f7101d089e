// The page scripts in a real web engine: pages come from the loopback test server, the scripts are added
// as the browser adds them (at document end, in the main frame, in the page's own world), and what they did
// is read back from the page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/AdLeftovers.hpp"
#include "Scripts/PageDarkening.hpp"
#include "support/TestHttpServer.hpp"

namespace page_script_tests {

using namespace sundrelane::web;
using orvik::test::Response;
using orvik::test::TestHttpServer;

// Generous for a loaded machine; every wait ends as soon as its condition holds.
constexpr int waitMilliseconds = 60000;

std::string htmlPage(const std::string& body, const std::string& head = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head + "</head><body>" + body + "</body></html>";
}

// DocumentReady runs the script once the DOM is built. MainWorld shares its globals with the page,
// so a test can replace a DOM function and have the script call the replacement.
QWebEngineScript userScript(const std::string& name, const std::string& source) {
  QWebEngineScript script;
  script.setName(QString::fromStdString(name));
  script.setSourceCode(QString::fromStdString(source));
  script.setInjectionPoint(QWebEngineScript::DocumentReady);
  script.setRunsOnSubFrames(false);
  script.setWorldId(QWebEngineScript::MainWorld);
  return script;
}

// Server and profile are shared by the whole suite, while each call of open() makes a new page.
// Tests open a page first, then look at it through evaluate() and the small helpers built on it.
class PageScripts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new TestHttpServer();
    profile_ = new QWebEngineProfile();  // off the record: nothing is kept between runs
  }
  // The profile has to outlive the pages that use it. TearDown has already released the last page
  // by the time this runs.
  static void TearDownTestSuite() {
    delete profile_;
    profile_ = nullptr;
    delete server_;
    server_ = nullptr;
  }
  void TearDown() override { page_.reset(); }

  // Serves `html` under `path` and opens it with the given scripts added; true once it has loaded and the
  // scripts have run (a last script of the test's own, run after them, leaves a mark on the page).
  bool open(const std::string& path, const std::string& html, const std::vector<QWebEngineScript>& scripts) {
    server_->route("GET", path, Response::text(html, "text/html; charset=utf-8"));
    // Replaces the page of an earlier open() in the same test, so scripts added to that one do not
    // carry over.
    page_ = std::make_unique<QWebEnginePage>(profile_);
    for (const QWebEngineScript& script : scripts) page_->scripts().insert(script);
    page_->scripts().insert(userScript("scripts ran", "document.documentElement.dataset.scriptsRan = '1';"));
    QEventLoop loop;
    bool loaded = false;
    // The loop is the connection's context object, so the connection ends with it and a later
    // loadFinished cannot reach these local variables.
    QObject::connect(page_.get(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
      loaded = ok;
      loop.quit();
    });
    // If loading never finishes, this ends the loop with `loaded` still false, and open() fails
    // instead of hanging.
    QTimer::singleShot(waitMilliseconds, &loop, &QEventLoop::quit);
    page_->load(QUrl(QString::fromStdString(server_->baseURL() + path)));
    loop.exec();
    // loadFinished alone does not show that the scripts have run, so the mark is awaited as well.
    // A failed load returns at once without that wait.
    return loaded && waitUntil("document.documentElement.dataset.scriptsRan === '1'");
  }

  bool openWithAdLeftovers(const std::string& path, const std::string& html) {
    return open(path, html, {userScript("ad leftovers", AdLeftovers::script())});
  }
  bool openWithDarkening(const std::string& path, const std::string& html) {
    return open(path, html, {userScript("darkening", PageDarkening::script())});
  }

  // The value of a JavaScript expression in the page.
  QVariant evaluate(const std::string& expression) {
    // runJavaScript answers through a callback, so a local event loop turns it into a plain call.
    // Without an answer in time the result is an invalid QVariant, which reads as false, 0 or
    // empty text.
    QEventLoop loop;
    QVariant result;
    bool answered = false;
    page_->runJavaScript(QString::fromStdString(expression), QWebEngineScript::MainWorld, [&](const QVariant& value) {
      result = value;
      answered = true;
      loop.quit();
    });
    QTimer::singleShot(waitMilliseconds, &loop, &QEventLoop::quit);
    // If the callback has already run, its quit() had no loop to end, and entering the loop now
    // would wait for the full timeout.
    if (!answered) loop.exec();
    return result;
  }

  // Waits until a JavaScript expression is true in the page; false when it never became true.
  bool waitUntil(const std::string& expression) {
    const QDeadlineTimer deadline(waitMilliseconds);
    while (!deadline.hasExpired()) {
      // The parentheses make the double negation cover the whole expression, not just its first
      // operand. An expression that throws, say because an element does not exist yet, counts as
      // false and is tried again.
      if (evaluate("!!(" + expression + ")").toBool()) return true;
      QEventLoop pause;
      // Pausing in an event loop, not a sleep, lets Qt go on handling events between two tries.
      QTimer::singleShot(25, &pause, &QEventLoop::quit);
      pause.exec();
    }
    return false;
  }

  // Whether the element is shown nowhere on the page, by itself or through a hidden ancestor.
  bool hidden(const std::string& id) {
    // An element under display: none has no client rects, whichever ancestor carries the style. An
    // unknown id throws in the page and reads as false, so the ids asked for must exist.
    return evaluate("document.getElementById('" + id + "').getClientRects().length === 0").toBool();
  }
  bool marked(const std::string& id) {
    return evaluate("document.getElementById('" + id + "').dataset.orvikAdChecked === '1'").toBool();
  }
  std::string filter(const std::string& selector) {
    // The selector sits between double quotes in the script, so it may contain single quotes only.
    // CSS filters are not inherited: the answer is the element's own filter, "none" when it has
    // none, even under a filtered ancestor.
    return evaluate("getComputedStyle(document.querySelector(\"" + selector + "\")).filter").toString().toStdString();
  }

  static TestHttpServer* server_;
  static QWebEngineProfile* profile_;
  std::unique_ptr<QWebEnginePage> page_;
};

TestHttpServer* PageScripts::server_ = nullptr;
QWebEngineProfile* PageScripts::profile_ = nullptr;

TEST_F(PageScripts, HidesBoxesWhoseWholeTextIsAnAdLabel) {
  std::string twelve = "<div id=\"twelve\">Ad";
  std::string thirteen = "<div id=\"thirteen\">Ad";
  // The two boxes differ only in their number of empty children, 12 against 13, which puts the
  // limit between them. The children add no text, so both still read "Ad".
  for (int i = 0; i < 12; ++i) twelve += "<i></i>";
  for (int i = 0; i < 13; ++i) thirteen += "<i></i>";
  twelve += "</div>";
  thirteen += "</div>";
  // The label in "outer" has mixed case and surrounding spaces, which must not matter. In the nav
  // chain, l1, l2 and l3 are one, two and three levels above the label, so l3 is the box to hide
  // and l4 stays.
  const std::string body =
      "<div id=\"outer\"><div id=\"middle\"><span id=\"label\">  SpOnSoReD  </span></div></div>"
      "<div id=\"story\"><span id=\"inStory\">Advertisement</span> Our story goes on here.</div>"
      "<p id=\"words\">Advertisement about the new show</p>"
      "<nav id=\"l4\"><nav id=\"l3\"><nav id=\"l2\"><nav id=\"l1\">"
      "<span id=\"deep\">advertising</span></nav></nav></nav></nav>"
      "<main id=\"main\"><div id=\"inMain\"><span>ads</span></div></main>"
      "<article id=\"article\"><span id=\"inArticle\">Paid content</span></article>"
      "<div id=\"premarked\" data-orvik-ad-checked=\"1\">Sponsored</div>" +
      twelve + thirteen + "<p>Real text of the page.</p>";
  ASSERT_TRUE(openWithAdLeftovers("/labels.html", htmlPage(body)));

  struct Case {
    const char* id;
    bool hidden;
    bool marked;
  };
  const Case cases[] = {
      {"outer", true, true},       // the outermost box showing only the label, short of the body
      {"middle", true, false},     // inside the hidden box, not marked itself
      {"label", true, false},
      {"story", false, false},     // more text than the label
      {"inStory", true, true},     // the label inside it
      {"words", false, false},
      {"l3", true, true},          // three levels above the label at most
      {"l4", false, false},
      {"main", false, false},      // never the page's main content
      {"inMain", true, true},
      {"article", false, false},
      {"inArticle", true, true},
      {"premarked", false, true},  // marked before: never examined
      {"twelve", true, true},
      {"thirteen", false, false},  // too many children to be a leftover box
  };
  // The two answers differ on purpose: hidden() also counts a hidden ancestor, while marked()
  // looks at the element alone. So "middle" is hidden but unmarked, and "premarked" is marked but
  // visible.
  for (const Case& c : cases) {
    EXPECT_EQ(hidden(c.id), c.hidden) << c.id;
    EXPECT_EQ(marked(c.id), c.marked) << c.id;
  }
}

// The label is the body's whole text here, so a climb to the outermost matching box would reach
// the body if nothing stopped it.
TEST_F(PageScripts, NeverHidesTheBody) {
  ASSERT_TRUE(openWithAdLeftovers("/only-label.html", htmlPage("<span id=\"only\">Sponsored</span>")));
  EXPECT_TRUE(hidden("only"));
  EXPECT_NE(evaluate("getComputedStyle(document.body).display").toString(), "none");
}

TEST_F(PageScripts, ExaminesTheFirst8000BoxesOfASweep) {
  std::string body = "<span id=\"first\">Ad</span>";
  // Starting at 1 adds 7999 empty boxes. With "first" they make 8000, so "past" is box 8001 and
  // the first one beyond the limit.
  for (int i = 1; i < 8000; ++i) body += "<div></div>";
  body += "<span id=\"past\">Ad</span>";
  ASSERT_TRUE(openWithAdLeftovers("/many-boxes.html", htmlPage(body)));
  EXPECT_TRUE(hidden("first"));
  EXPECT_FALSE(hidden("past"));
}

TEST_F(PageScripts, HidesLabelsAddedLaterInOneSweep) {
  ASSERT_TRUE(openWithAdLeftovers("/later.html", htmlPage("<span id=\"early\">Ad</span><p>Text</p>")));
  // Makes sure the sweep at page load is over before counting begins, so it is not counted below.
  ASSERT_TRUE(hidden("early"));
  // Count the sweeps from here on; each change below reaches the script's observer on its own.
  evaluate(R"((function () {
    window.sweeps = 0;
    document.querySelectorAll = function (selector) {
      if (selector === 'div, aside, section, span, p, figure, li') window.sweeps++;
      return Document.prototype.querySelectorAll.call(this, selector);
    };
    (async function () {
      for (let i = 0; i < 10; i++) {
        const box = document.createElement('aside');
        box.className = 'late';
        box.textContent = 'Sponsored';
        document.body.appendChild(box);
        await Promise.resolve();
      }
    })();
    return true;
  })())");
  // The length check matters because every() is true for an empty list. These queries use another
  // selector, so waiting does not raise the count.
  ASSERT_TRUE(waitUntil("document.querySelectorAll('aside.late').length === 10 && "
                        "Array.from(document.querySelectorAll('aside.late')).every("
                        "box => box.getClientRects().length === 0)"));
  EXPECT_EQ(evaluate("window.sweeps").toInt(), 1);
}

// Brings one style element and two elements with a background picture: "inline" through its style
// attribute and "styled" through the class. The counts in the darkening tests rest on these
// numbers.
const std::string pictures =
    "<style>.pic { background-image: url(\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"); width: 4px; height: 4px; }"
    "</style>"
    "<p id=\"text\">Text of the page.</p>"
    "<img id=\"img\" src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">"
    "<picture id=\"picture\"></picture><video id=\"video\"></video><canvas id=\"canvas\"></canvas>"
    "<iframe id=\"frame\" src=\"about:blank\"></iframe><embed id=\"embed\"><object id=\"object\"></object>"
    "<svg><image id=\"svgImage\" href=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"/></svg>"
    "<div id=\"inline\" style=\"background-image: url('data:image/gif;base64,R0lGODlhAQABAAAAACw=')\"></div>"
    "<div id=\"styled\" class=\"pic\"><img id=\"inside\" src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"></div>";

TEST_F(PageScripts, DarkensLightPagesOnly) {
  struct Case {
    const char* name;
    const char* bodyStyle;
    bool darkened;
  };
  // A transparent background counts as none, so "zero alpha" is darkened although its colour
  // channels are all 0. For the dark grey, 51 of 255 in each channel gives 0.2.
  const Case cases[] = {
      {"white", "background: #fff", true},
      {"pale", "background: rgb(200, 200, 180)", true},
      {"no background", "", true},
      {"zero alpha", "background: rgba(0, 0, 0, 0)", true},
      {"dark grey, luminance 0.2", "background: rgb(51, 51, 51)", false},
      {"just below half", "background: rgb(0, 204, 68)", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each case gets its own path, so no page is served under the address of an earlier one.
    const std::string path = "/darkening-" + std::to_string(index++) + ".html";
    const std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"" +
                             std::string(c.bodyStyle) + "\">" + pictures + "</body></html>";
    ASSERT_TRUE(openWithDarkening(path, html)) << c.name;
    EXPECT_EQ(filter("html") != "none", c.darkened) << c.name;
    // The pictures bring one style element and darkening adds a second. A page left alone must
    // keep its single one and carry no background marks, which the next line checks.
    EXPECT_EQ(evaluate("document.querySelectorAll('style').length").toInt(), c.darkened ? 2 : 1) << c.name;
    EXPECT_EQ(evaluate("document.querySelectorAll('[data-orvik-bg]').length").toInt(), c.darkened ? 2 : 0) << c.name;
  }
}

TEST_F(PageScripts, KeepsMediaInTheirTrueColours) {
  ASSERT_TRUE(openWithDarkening("/media.html", htmlPage(pictures, "<style>body { background: #fff; }</style>")));
  // The root's filter covers the whole page, so media get the same filter again to cancel it: two
  // inversions restore the values, and two turns of 180 degrees make a full circle.
  const std::string inverted = "invert(1) hue-rotate(180deg)";
  ASSERT_EQ(filter("html"), inverted);
  // The page's own stylesheet colours only the body, so a white root background comes from the
  // script.
  EXPECT_EQ(evaluate("getComputedStyle(document.documentElement).backgroundColor").toString(), "rgb(255, 255, 255)");

  struct Case {
    const char* selector;
    std::string filter;
  };
  const Case cases[] = {
      {"#img", inverted},     {"#picture", inverted}, {"#video", inverted},  {"#canvas", inverted},
      {"#frame", inverted},   {"#embed", inverted},   {"#object", inverted}, {"#svgImage", inverted},
      {"#inline", inverted},  {"#styled", inverted},  {"#text", "none"},
      {"#inside", "none"},  // inside a box inverted back already: twice in all, not three times
  };
  for (const Case& c : cases) EXPECT_EQ(filter(c.selector), c.filter) << c.selector;
  EXPECT_TRUE(evaluate("document.getElementById('styled').hasAttribute('data-orvik-bg')").toBool());
  EXPECT_FALSE(evaluate("document.getElementById('text').hasAttribute('data-orvik-bg')").toBool());

  // The picture sits inside the added section, so the script has to search below an added node and
  // not just test the node itself. The class takes its background from the style element already
  // in the page.
  evaluate(R"((function () {
    const added = document.createElement('section');
    added.id = 'added';
    added.innerHTML = '<div id="addedPicture" class="pic"></div>';
    document.body.appendChild(added);
    return true;
  })())");
  // The script handles added nodes on its own time, so the mark is awaited. The filter is read
  // only once the mark is there.
  EXPECT_TRUE(waitUntil("document.getElementById('addedPicture').hasAttribute('data-orvik-bg')"));
  EXPECT_EQ(filter("#addedPicture"), inverted);
}

TEST_F(PageScripts, ScriptsDefineNothingGlobal) {
  const std::string html = htmlPage("<p>Plain page.</p>");
  // Names are sorted so that only a difference in the set counts, not the order of definition. The
  // marking script of open() runs in both pages and therefore cannot cause a difference.
  const std::string globals = "Object.getOwnPropertyNames(window).sort().join(',')";
  ASSERT_TRUE(open("/plain.html", html, {}));
  const QString without = evaluate(globals).toString();
  ASSERT_TRUE(open("/plain-with-scripts.html", html,
                   {userScript("darkening", PageDarkening::script()),
                    userScript("ad leftovers", AdLeftovers::script())}));
  EXPECT_EQ(evaluate(globals).toString(), without);
}

TEST_F(PageScripts, JsStringReadsBackAsTheSameText) {
  ASSERT_TRUE(open("/blank.html", htmlPage(""), {}));
  // Covers characters that could end or break a JavaScript literal: quotes, backslashes, line
  // breaks, a closing script tag and the separators U+2028 and U+2029. The last text needs its
  // length of 10 (3 + 1 + 6), since a plain C string would stop at the NUL.
  const std::string texts[] = {
      "",
      "plain",
      "say \"hi\"",
      "back\\slash \\n not a break",
      "line\nbreak\r\nand\ttab",
      "</script><script>alert(1)</script>",
      "é ☃ 😀 \u2028 \u2029",
      std::string("nul\0inside", 10),
  };
  for (const std::string& text : texts) {
    // The returned text is run as an expression, so the engine's own parser judges the quoting.
    const QVariant read = evaluate(PageDarkening::jsString(text));
    EXPECT_EQ(read.toString().toStdString(), text) << PageDarkening::jsString(text);
  }
}

}  // namespace page_script_tests

int main(int argc, char** argv) {
  // Qt requires this attribute to be set before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The web engine objects need a running application. This one lives until main returns, so it
  // outlasts the suite's teardown, which happens inside RUN_ALL_TESTS.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
