#include <gtest/gtest.h>

#include "Mail/EmailDraft.hpp"

namespace email_draft_tests {

using namespace sundrelane;

TEST(MailtoLink, EncodesEveryFieldSeparatorAndSendsLineBreaksAsCRLF) {
  EXPECT_EQ((EmailDraft{"A&B=C?", "Line 1\nLine 2 #3 +4\r\nend"}.mailtoURL()),
            "mailto:?subject=A%26B%3DC%3F&body=Line%201%0D%0ALine%202%20%233%20%2B4%0D%0Aend");
  EXPECT_EQ((EmailDraft{"", ""}.mailtoURL("ana@example.org")), "mailto:ana@example.org?subject=&body=");
  EXPECT_EQ((EmailDraft{"bad \xFF", "body"}.mailtoURL()), std::nullopt);
}

// The addresses and header values of the mailto standard's own examples, each in the one shape these links
// take (both header fields, always).
TEST(MailtoLink, WritesTheStandardsExamples) {
  const struct {
    std::optional<std::string> to;
    EmailDraft draft;
    const char* url;
  } cases[] = {
      {"chris@example.com", {"", ""}, "mailto:chris@example.com?subject=&body="},
      {"infobot@example.com", {"current-issue", "send current-issue\r\nsend index"},
       "mailto:infobot@example.com?subject=current-issue&body=send%20current-issue%0D%0Asend%20index"},
      {"majordomo@example.com", {"", "subscribe bamboo-l"},
       "mailto:majordomo@example.com?subject=&body=subscribe%20bamboo-l"},
      {"gorby%kremvax@example.com", {"", ""}, "mailto:gorby%25kremvax@example.com?subject=&body="},
      {"unlikely?address@example.com", {"", ""}, "mailto:unlikely%3Faddress@example.com?subject=&body="},
      {"Mike&family@example.org", {"", ""}, "mailto:Mike%26family@example.org?subject=&body="},
      {"\"not@me\"@example.org", {"", ""}, "mailto:%22not%40me%22@example.org?subject=&body="},
      {"\"oh\\\\no\"@example.org", {"", ""}, "mailto:%22oh%5C%5Cno%22@example.org?subject=&body="},
      {"\"\\\\\\\"it's\\ ugly\\\\\\\"\"@example.org", {"", ""},
       "mailto:%22%5C%5C%5C%22it's%5C%20ugly%5C%5C%5C%22%22@example.org?subject=&body="},
      {"user@example.org", {"café", ""}, "mailto:user@example.org?subject=caf%C3%A9&body="},
      {"user@example.org", {"=?utf-8?Q?caf=C3=A9?=", "café"},
       "mailto:user@example.org?subject=%3D%3Futf-8%3FQ%3Fcaf%3DC3%3DA9%3F%3D&body=caf%C3%A9"},
      {"user@社員.example.org", {"Test", "NATOの東はどこですか？"},
       "mailto:user@%E7%A4%BE%E5%93%A1.example.org?subject=Test&body=NATO%E3%81%AE%E6%9D%B1%E3%81%AF%E3%81%A9%E3%81%"
       "93%E3%81%A7%E3%81%99%E3%81%8B%EF%BC%9F"},
      {"addr1@an.example,addr2@an.example", {"", ""}, "mailto:addr1@an.example,addr2@an.example?subject=&body="},
  };
  for (const auto& c : cases) EXPECT_EQ(c.draft.mailtoURL(c.to), c.url) << c.url;
}

TEST(MailtoLink, EncodesWhatWouldChangeTheLinkInEitherField) {
  const struct {
    const char* text;
    const char* subject;  // as the subject encodes it
    const char* body;     // as the body encodes it
  } cases[] = {
      {"a&b", "a%26b", "a%26b"},
      {"a=b", "a%3Db", "a%3Db"},
      {"a+b", "a%2Bb", "a%2Bb"},
      {"a#b", "a%23b", "a%23b"},
      {"a?b", "a%3Fb", "a%3Fb"},
      {"a b", "a%20b", "a%20b"},
      {"a/b", "a%2Fb", "a%2Fb"},
      {"100%", "100%25", "100%25"},
      {"a%20b", "a%2520b", "a%2520b"},
      {"<a@b.example>; 'c' (d)!", "%3Ca@b.example%3E;%20'c'%20(d)!", "%3Ca@b.example%3E;%20'c'%20(d)!"},
      {"one\ntwo", "one%20two", "one%0D%0Atwo"},
      {"one\r\ntwo\rthree", "one%20two%20three", "one%0D%0Atwo%0D%0Athree"},
      {"one\n\ntwo\n", "one%20%20two%20", "one%0D%0A%0D%0Atwo%0D%0A"},
      {"Grüße ½ 😀", "Gr%C3%BC%C3%9Fe%20%C2%BD%20%F0%9F%98%80", "Gr%C3%BC%C3%9Fe%20%C2%BD%20%F0%9F%98%80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((EmailDraft{c.text, ""}.mailtoURL()), std::string("mailto:?subject=") + c.subject + "&body=") << c.text;
    EXPECT_EQ((EmailDraft{"", c.text}.mailtoURL()), std::string("mailto:?subject=&body=") + c.body) << c.text;
  }
}

TEST(MailtoLink, KeepsAnAddressWholeAndEncodesWhatWouldEndIt) {
  const struct {
    std::optional<std::string> to;
    const char* recipient;  // as it stands between "mailto:" and "?"
  } cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"bill+ietf@example.org", "bill+ietf@example.org"},
      {"a@x.example?body=evil", "a@x.example%3Fbody%3Devil"},
      {"a@x.example#frag", "a@x.example%23frag"},
      {"a;b=c/d@x.example", "a%3Bb%3Dc%2Fd@x.example"},
      {"ana@[192.0.2.1]", "ana@%5B192.0.2.1%5D"},
      {" ana@x.example", "%20ana@x.example"},
      {"Ana <ana@x.example>", "Ana%20%3Cana@x.example%3E"},
      {"\"a,b\"@x.example,c@y.example", "%22a%2Cb%22@x.example,c@y.example"},
      {"\"unclosed@x.example", "%22unclosed%40x.example"},
      {"bad@\xFF.example", nullptr},
  };
  for (const auto& c : cases) {
    const auto url = EmailDraft{"S", "B"}.mailtoURL(c.to);
    if (!c.recipient) {
      EXPECT_EQ(url, std::nullopt);
      continue;
    }
    EXPECT_EQ(url, std::string("mailto:") + c.recipient + "?subject=S&body=B") << c.recipient;
  }
}

}  // namespace email_draft_tests
