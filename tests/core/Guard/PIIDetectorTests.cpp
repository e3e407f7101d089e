#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Guard/AddressFinder.hpp"
#include "Guard/PIIDetector.hpp"
#include "Guard/LanguageGuess.hpp"
#include "Platform/Text.hpp"
#include "support/GuardSample.hpp"

namespace pii_detector_tests {

using namespace sundrelane;

namespace {

std::vector<PIIFinding> scan(std::string_view text, HideList list = {}, bool names = false) {
  return PIIDetector(names, std::move(list)).scan(text);
}

PIIFinding finding(PIIKind kind, std::string text, std::size_t location) {
  const std::size_t length = Text::utf16Length(text);
  return PIIFinding{kind, std::move(text), Text::Range{location, length}};
}

// The one finding of `text`, or a failure.
std::vector<std::pair<PIIKind, std::string>> kindsAndTexts(const std::vector<PIIFinding>& findings) {
  std::vector<std::pair<PIIKind, std::string>> out;
  for (const PIIFinding& f : findings) out.emplace_back(f.kind, f.text);
  return out;
}

using Found = std::vector<std::pair<PIIKind, std::string>>;

// A text and what a scan with the name and address finders on finds in it.
struct FoundCase {
  std::string text;
  Found expected;
};

void expectFound(const std::vector<FoundCase>& cases) {
  for (const FoundCase& c : cases) EXPECT_EQ(kindsAndTexts(scan(c.text, {}, true)), c.expected) << c.text;
}

}  // namespace

TEST(PIIDetector, EmptyTextHasNoFindingsWhateverTheList) {
  EXPECT_TRUE(scan("", HideList{.terms = {"a", "b"}}, true).empty());
}

TEST(PIIDetector, AddressStageFollowsTheNameSwitchAndTheScanIgnoresTheListsOwnFlag) {
  const PIIDetector on(true, HideList{.findNames = false});
  EXPECT_TRUE(on.findNames);
  EXPECT_TRUE(on.findAddresses);
  const PIIDetector off(false, HideList{.findNames = true});
  EXPECT_FALSE(off.findAddresses);
  EXPECT_TRUE(off.scan("Anna Schmidt lives at 42 Oak Street, Springfield, IL 62704.").empty());
  EXPECT_EQ(kindsAndTexts(on.scan("Anna Schmidt lives at 42 Oak Street, Springfield, IL 62704.")),
            (Found{{PIIKind::personName, "Anna Schmidt"}, {PIIKind::streetAddress, "42 Oak Street, Springfield, IL 62704"}}));
}

TEST(PIIDetector, KeywordAssignmentReportsOnlyTheValue) {
  EXPECT_EQ(scan("password: hunter22"), (std::vector{finding(PIIKind::secret, "hunter22", 10)}));
  EXPECT_TRUE(scan("password=abcde").empty());
  const std::string jwt = "eyJhbGciOiJIUzI1.eyJzdWIiOiIxMjM0.SflKxwRJSMeKKF2QT4fw";
  EXPECT_EQ(scan("token: " + jwt), (std::vector{finding(PIIKind::secret, jwt, 7)}));
}

TEST(PIIDetector, PatternTableFindsAndRefusesByItsChecks) {
  struct Case {
    std::string text;
    Found expected;
  };
  const Case cases[] = {
      {"SSN 123-45-6789.", {{PIIKind::ssn, "123-45-6789"}}},
      {"000-12-3456", {}},
      {"666-12-3456", {}},
      {"923-45-6789", {}},
      {"123-00-6789", {}},
      {"123-45-0000", {}},
      {"123-45-67890", {}},
      {"card 4111 1111 1111 1111 ok", {{PIIKind::creditCard, "4111 1111 1111 1111"}}},
      {"card 4111 1111 1111 1112 ok", {}},
      {"zeros 0000000000000", {}},
      {"IBAN GB82 WEST 1234 5698 7654 32 please", {{PIIKind::iban, "GB82 WEST 1234 5698 7654 32"}}},
      {"iban gb82 west 1234 5698 7654 32", {}},
      // An all-digit IBAN without spaces whose digits also pass the card test stays an IBAN.
      {"pay BE71096123456769 now", {{PIIKind::iban, "BE71096123456769"}}},
      {"mail anna.berg@example.org today", {{PIIKind::email, "anna.berg@example.org"}}},
      {"call (555) 123-4567 or +44 20 7946 0958", {{PIIKind::phone, "(555) 123-4567"}, {PIIKind::phone, "+44 20 7946 0958"}}},
      {"Moscow office +7 495 123 4567, US +1 415 555 0199",
       {{PIIKind::phone, "+7 495 123 4567"}, {PIIKind::phone, "+1 415 555 0199"}}},
      {"host 192.168.1.20 up", {{PIIKind::ipAddress, "192.168.1.20"}}},
      {"127.0.0.1 0.0.0.0 256.1.1.1 1.2.3.4.5", {}},
      {"version 10.4.11.2", {{PIIKind::ipAddress, "10.4.11.2"}}},
      // An address at the end of a sentence or before a comma is still found.
      {"It runs on 10.0.0.7. Also 10.0.0.8, too", {{PIIKind::ipAddress, "10.0.0.7"}, {PIIKind::ipAddress, "10.0.0.8"}}},
      {"key sk-ant-api03-abcdefghijklmnopqrstuvwxyz", {{PIIKind::secret, "sk-ant-api03-abcdefghijklmnopqrstuvwxyz"}}},
      {"AKIAIOSFODNN7EXAMPLE", {{PIIKind::secret, "AKIAIOSFODNN7EXAMPLE"}}},
      {"ghp_abcdefghijklmnopqrstuvwxyz0123456789", {{PIIKind::secret, "ghp_abcdefghijklmnopqrstuvwxyz0123456789"}}},
      {"xoxb-1234567890-abc", {{PIIKind::secret, "xoxb-1234567890-abc"}}},
      {"AIzaSyA1234567890abcdefghijklmnopqrstuv", {{PIIKind::secret, "AIzaSyA1234567890abcdefghijklmnopqrstuv"}}},
      {"-----BEGIN RSA PRIVATE KEY-----\nMIIB\n-----END RSA PRIVATE KEY----- and -----BEGIN PRIVATE KEY-----x-----END PRIVATE KEY-----",
       {{PIIKind::secret, "-----BEGIN RSA PRIVATE KEY-----\nMIIB\n-----END RSA PRIVATE KEY-----"},
        {PIIKind::secret, "-----BEGIN PRIVATE KEY-----x-----END PRIVATE KEY-----"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(kindsAndTexts(scan(c.text)), c.expected) << c.text;
}

TEST(PIIDetector, ChecksFollowTheirDefinitions) {
  EXPECT_TRUE(luhnValid("4111-1111-1111-1111"));
  EXPECT_FALSE(luhnValid("411111111111"));            // 12 digits
  EXPECT_FALSE(luhnValid("41111111111111111111"));    // 20 digits
  EXPECT_TRUE(ibanValid("GB82WEST12345698765432"));
  EXPECT_FALSE(ibanValid("GB82WEST1234569876543"));
  EXPECT_FALSE(ibanValid("GB82 WEST 1234"));
  EXPECT_FALSE(ibanValid("GB82-WEST-1234-5698-7654-32"));
  EXPECT_TRUE(ipv4Valid("10.1.2.3"));
  EXPECT_FALSE(ipv4Valid("127.1.2.3"));
  EXPECT_FALSE(ipv4Valid("1.2.3"));
  EXPECT_FALSE(ipv4Valid("1.2.3.999"));
}

TEST(PIIDetector, HideListTermsMatchWholeWordsInAnyCaseLongestFirst) {
  EXPECT_EQ(scan("ACME's offer", HideList{.terms = {"Acme"}}), (std::vector{finding(PIIKind::listedTerm, "ACME", 0)}));
  EXPECT_TRUE(scan("Acmeco and 2acme", HideList{.terms = {"Acme"}}).empty());
  EXPECT_EQ(scan("New York and York", HideList{.terms = {"York", "New York"}}),
            (std::vector{finding(PIIKind::listedTerm, "New York", 0), finding(PIIKind::listedTerm, "York", 13)}));
  EXPECT_EQ(kindsAndTexts(scan("a.b and axb", HideList{.terms = {"a.b"}})), (Found{{PIIKind::listedTerm, "a.b"}}));
  // A term inside an e-mail address is covered by the address.
  EXPECT_EQ(kindsAndTexts(scan("write to acme@example.com", HideList{.terms = {"acme"}})),
            (Found{{PIIKind::email, "acme@example.com"}}));
  // Terms of any script; ranges count UTF-16 units.
  EXPECT_EQ(scan("😀 Zoë", HideList{.terms = {"zoë"}}), (std::vector{finding(PIIKind::listedTerm, "Zoë", 3)}));
  EXPECT_TRUE(scan("Zoëa", HideList{.terms = {"zoë"}}).empty());
}

TEST(PIIDetector, ADetectorWhoseListChangedAfterwardsUsesTheNewList) {
  PIIDetector detector(false, HideList{.terms = {"alpha"}});
  detector.hideList.terms = {"beta"};
  EXPECT_EQ(kindsAndTexts(detector.scan("alpha beta")), (Found{{PIIKind::listedTerm, "beta"}}));
}

TEST(PIIDetector, NeverHideRemovesOnlyNamesAndTermsThatEqualItWhole) {
  EXPECT_TRUE(scan("Acme", HideList{.terms = {"Acme"}, .neverHide = {" acme "}}).empty());
  const HideList paris{.neverHide = {"paris"}};
  EXPECT_EQ(kindsAndTexts(scan("We flew to Paris. Mail paris@example.com", paris, true)),
            (Found{{PIIKind::email, "paris@example.com"}}));
  const HideList address{.neverHide = {"42 Oak Street"}};
  EXPECT_EQ(kindsAndTexts(scan("Meet at 42 Oak Street", address, true)), (Found{{PIIKind::streetAddress, "42 Oak Street"}}));
}

TEST(PIIDetector, FindingsComeInTextOrderWhateverStageFoundThem) {
  EXPECT_EQ(kindsAndTexts(scan("Anna Schmidt wrote from anna@example.com about Globex Inc", HideList{.terms = {"Globex"}}, true)),
            (Found{{PIIKind::personName, "Anna Schmidt"}, {PIIKind::email, "anna@example.com"}, {PIIKind::listedTerm, "Globex"}}));
}

TEST(PIIDetector, NameStageAlsoRunsInTheTextsDominantLanguage) {
  EXPECT_EQ(LanguageGuess::dominantLanguage("Der Vertrag ist nicht bei uns und wir haben ihn auch nicht."), "de");
  EXPECT_EQ(LanguageGuess::dominantLanguage("The contract is with them and we have it."), "en");
  EXPECT_EQ(LanguageGuess::dominantLanguage("Xylophone quartz."), std::nullopt);
  // "Will" is an English function word, so only the German pass takes "Will Brandt" as a name.
  EXPECT_EQ(kindsAndTexts(scan("Gestern hat Will Brandt den Vertrag nicht unterschrieben, und das ist auch nicht gut.", {}, true)),
            (Found{{PIIKind::personName, "Will Brandt"}}));
  EXPECT_TRUE(scan("Yesterday Will Brandt did not sign it, and that is not good for the team.", {}, true).empty());
}

// Names, places, organisations and addresses that rules over capitalised words alone get wrong.
TEST(PIIDetector, NameAndAddressFindersReadContext) {
  expectFound({
      {"Send it to Pieter van der Berg today.", {{PIIKind::personName, "Pieter van der Berg"}}},
      {"I had lunch with Nguyễn Văn An yesterday.", {{PIIKind::personName, "Nguyễn Văn An"}}},
      {"remind me to call john tomorrow", {{PIIKind::personName, "john"}}},
      {"Oluwaseun Adeyemi left early.", {{PIIKind::personName, "Oluwaseun Adeyemi"}}},
      {"She moved from Deloitte to Airbus.", {{PIIKind::organization, "Deloitte"}, {PIIKind::organization, "Airbus"}}},
      {"My letter from HMRC and the NHS came today.", {{PIIKind::organization, "HMRC"}, {PIIKind::organization, "NHS"}}},
      {"Wells Fargo froze the card.", {{PIIKind::organization, "Wells Fargo"}}},
      {"Send it to 58 Mill Road\nCambridge\nCB1 2AS please.", {{PIIKind::streetAddress, "58 Mill Road\nCambridge\nCB1 2AS"}}},
      {"We were at Schillerstr. 7, 60313 Frankfurt am Main.",
       {{PIIKind::streetAddress, "Schillerstr. 7, 60313 Frankfurt am Main"}}},
      {"The farm near Margaret River is lovely.", {{PIIKind::placeName, "Margaret River"}}},
      {"Georgia said the visa took a week.", {{PIIKind::personName, "Georgia"}}},
      {"Nice work on the tests.", {}},
      {"Grace periods are short.", {}},
      {"In Julia, arrays start at one.", {}},
      {"We replaced Jenkins last year.", {}},
      {"Please send it to the Accounts Department.", {}},
      {"Explain the Thompson effect to me.", {}},
      {"Anna's shoes are by the door.", {{PIIKind::personName, "Anna"}}},
      {"We live in Kimberley now.", {{PIIKind::placeName, "Kimberley"}}},
      {"He met Kimberley at work.", {{PIIKind::personName, "Kimberley"}}},
      {"Yaw Mensah called.", {{PIIKind::personName, "Yaw Mensah"}}},
      {"Deliver to Bergmannstraße 12\n10961 Berlin.", {{PIIKind::streetAddress, "Bergmannstraße 12\n10961 Berlin"}}},
      {"Write to 5 Elm Road\nAshbourne\nDE6 1AB.", {{PIIKind::streetAddress, "5 Elm Road\nAshbourne\nDE6 1AB"}}},
      {"Visit 4 High Street\nOxford\nEngland.", {{PIIKind::streetAddress, "4 High Street\nOxford\nEngland"}}},
      {"Visit 4 High Street\nthe shop is open.", {{PIIKind::streetAddress, "4 High Street"}}},
  });
}

// Shapes of organisations' and people's names that a word list alone misses, beside the look-alikes that
// must stay unmasked: a capitalised sentence start, a product, a month, a title alone, a character of fiction,
// a common abbreviation in a sentence that names people.
TEST(PIIDetector, OrganisationAndPersonShapesAndTheirNearMisses) {
  expectFound({
      {"Vitale S.p.A. makes the espresso machines.", {{PIIKind::organization, "Vitale S.p.A."}}},
      {"Hargreaves & Sons Ltd supplied the timber.", {{PIIKind::organization, "Hargreaves & Sons Ltd"}}},
      {"Our supplier, Nordic Timber AB, shipped it.", {{PIIKind::organization, "Nordic Timber AB"}}},
      {"The Food and Drug Administration approved it.", {{PIIKind::organization, "Food and Drug Administration"}}},
      {"My claim with the Department for Work and Pensions is pending.",
       {{PIIKind::organization, "Department for Work and Pensions"}}},
      {"Transport for Wales cancelled the train.", {{PIIKind::organization, "Transport for Wales"}}},
      {"PKO Bank Polski approved the loan.", {{PIIKind::organization, "PKO Bank Polski"}}},
      {"She is a nurse at St Mary's Hospital.", {{PIIKind::organization, "St Mary's Hospital"}}},
      {"Sainsbury's sent a voucher.", {{PIIKind::organization, "Sainsbury's"}}},
      {"SAP is hiring consultants.", {{PIIKind::organization, "SAP"}}},
      {"Karin from SEB called about the loan.", {{PIIKind::personName, "Karin"}, {PIIKind::organization, "SEB"}}},
      {"Greg Thompson of Shell called.", {{PIIKind::personName, "Greg Thompson"}, {PIIKind::organization, "Shell"}}},
      {"T. S. Eliot wrote it.", {{PIIKind::personName, "T. S. Eliot"}}},
      {"Simone de Beauvoir wrote about freedom.", {{PIIKind::personName, "Simone de Beauvoir"}}},
      {"Fatima al-Zahra runs the bakery.", {{PIIKind::personName, "Fatima al-Zahra"}}},
      {"Femi asked about the parking.", {{PIIKind::personName, "Femi"}}},
      {"Chidubem Okeke asked for the invoice.", {{PIIKind::personName, "Chidubem Okeke"}}},
      {"My brother Tendai works nights.", {{PIIKind::personName, "Tendai"}}},
      {"Cheers,\nKit", {{PIIKind::personName, "Kit"}}},
      {"Warm regards,\nPriyanka", {{PIIKind::personName, "Priyanka"}}},
      {"See you there\n\u2014 Sanne", {{PIIKind::personName, "Sanne"}}},
      {"Grant applications close on Friday.", {}},
      {"Microsoft Teams keeps crashing.", {}},
      {"Google Maps sent us the wrong way.", {}},
      {"YouTube videos buffer all the time.", {}},
      {"March is busy, and May is worse.", {}},
      {"The Doctor will see you now.", {}},
      {"Captain Hook fights the crocodile.", {}},
      {"Frodo Baggins walked to Mordor.", {}},
      {"Earl Grey tea with lemon, please.", {}},
      {"Thanks,\nthe team", {}},
      {"Anna sent the PDF to Tom.", {{PIIKind::personName, "Anna"}, {PIIKind::personName, "Tom"}}},
      {"The SQL export failed again.", {}},
      {"The SaaS contract renews in May.", {}},
  });
}

// A one-word organisation's name is found by what it does, where it opens a sentence or is also a common word;
// the same words before other verbs, or as the things they name, stay unmasked.
TEST(PIIDetector, OrganisationsFoundByWhatTheyDo) {
  expectFound({
      {"Oracle sent an audit letter.", {{PIIKind::organization, "Oracle"}}},
      {"Currys won't repair the fridge.", {{PIIKind::organization, "Currys"}}},
      {"SAS lost my suitcase.", {{PIIKind::organization, "SAS"}}},
      {"IKEA cancelled the delivery.", {{PIIKind::organization, "IKEA"}}},
      {"Wells Fargo closed my account.", {{PIIKind::organization, "Wells Fargo"}}},
      {"I think Intel announced layoffs.", {{PIIKind::organization, "Intel"}}},
      {"Tottenham lost again.", {{PIIKind::organization, "Tottenham"}}},
      {"The CRA sent a refund.", {{PIIKind::organization, "CRA"}}},
      {"Our HOA raised the fees.", {}},
      {"I bought it at H&M yesterday.", {{PIIKind::organization, "H&M"}}},
      {"Prices at AT&T went up.", {{PIIKind::organization, "AT&T"}}},
      {"Q&A is at noon.", {}},
      {"The audit went to Ernst & Young this year.", {{PIIKind::organization, "Ernst & Young"}}},
      {"I ordered it from Dolce & Gabbana.", {{PIIKind::organization, "Dolce & Gabbana"}}},
      {"Dinner with Tom & Anna tonight.", {{PIIKind::personName, "Tom & Anna"}}},
      {"Oracle bones were used to tell the future.", {}},
      {"Stripe patterns look good on you.", {}},
      {"Intel from the field was thin.", {}},
      {"PDF sent by mail is fine.", {}},
      {"The CSV lost its header row.", {}},
      {"Sent from my phone.", {}},
      {"Tottenham is lovely in spring.", {{PIIKind::placeName, "Tottenham"}}},
      {"Harbourside Lettings charged a fee.", {{PIIKind::organization, "Harbourside Lettings"}}},
      {"Riverside Medical Centre moved my appointment.", {{PIIKind::organization, "Riverside Medical Centre"}}},
      {"The Accounts Department moved my desk.", {}},
      {"Uber Eats charged twice.", {}},
      {"Anna Berg hired a lawyer.", {{PIIKind::personName, "Anna Berg"}}},
      {"Anna Berg cancelled the meeting.", {{PIIKind::personName, "Anna Berg"}}},
  });
}

// A small firm's name says its trade or joins a coined word to a common one; a name after an article, an
// animal or a storm, or before a device's noun, names no one. Each shape beside the near-misses it must leave.
TEST(PIIDetector, NamesWeighedByTheWordsAroundThem) {
  expectFound({
      {"Northgate Plumbing fixed the boiler.", {{PIIKind::organization, "Northgate Plumbing"}}},
      {"Kestrel Removals quoted far too much.", {{PIIKind::organization, "Kestrel Removals"}}},
      {"I got a quote from Kestrel Removals.", {{PIIKind::organization, "Kestrel Removals"}}},
      {"Smith Roofing replaced the tiles.", {{PIIKind::organization, "Smith Roofing"}}},
      {"Kitchen Cleaning is on the rota.", {}},
      {"The Deep Cleaning guide is online.", {}},
      {"Brightwell Analytics sent the contract.", {{PIIKind::organization, "Brightwell Analytics"}}},
      {"Fernhill Software's pricing is steep.", {{PIIKind::organization, "Fernhill Software"}}},
      {"I had a call from Marrowby Capital.", {{PIIKind::organization, "Marrowby Capital"}}},
      {"Quality Control rejected the batch.", {}},
      {"Sprint Planning moved to Thursday.", {}},
      {"Chidubem Okeke sent the slides.", {{PIIKind::personName, "Chidubem Okeke"}}},
      {"Brightwell Analytics is a nice name.", {}},
      {"Fernhill Software relocated last year.", {{PIIKind::organization, "Fernhill Software"}}},
      {"Daily Standup moved to ten.", {}},
      {"Kindle Paperwhite died after a year.", {}},
      {"Zorbly charged me twice.", {{PIIKind::organization, "Zorbly"}}},
      {"Oyelaran asked for the invoice.", {{PIIKind::personName, "Oyelaran"}}},
      {"She studied at Stanwick.", {{PIIKind::organization, "Stanwick"}}},
      {"We had dinner at Tom's.", {{PIIKind::personName, "Tom"}}},
      {"My uncle has Parkinson's disease.", {}},
      {"Murphy's law strikes again.", {}},
      {"Pandora bracelets are popular.", {}},
      {"Anna's bracelets are lovely.", {{PIIKind::personName, "Anna"}}},
      {"Anna and Tom are here.", {{PIIKind::personName, "Anna"}, {PIIKind::personName, "Tom"}}},
      {"Atticus Finch is a lawyer in the novel.", {}},
      {"The Museum of the Moving Image reopened.", {{PIIKind::organization, "Museum of the Moving Image"}}},
      {"Bank of the West closed the branch.", {{PIIKind::organization, "Bank of the West"}}},
      {"The Head of the Department signed it.", {}},
      {"I bank with Zorbly now.", {{PIIKind::organization, "Zorbly"}}},
      {"We ordered from Plumio again.", {{PIIKind::organization, "Plumio"}}},
      {"I got a letter from Tomasz today.", {{PIIKind::personName, "Tomasz"}}},
      {"Trevanto overcharged me for the repair.", {{PIIKind::organization, "Trevanto"}}},
      {"Oyelaran texted me from the airport.", {{PIIKind::personName, "Oyelaran"}}},
      {"Did Florence get the parcel?", {{PIIKind::personName, "Florence"}}},
      {"Hi Georgia, welcome back!", {{PIIKind::personName, "Georgia"}}},
      {"Is Florence nice in May?", {{PIIKind::placeName, "Florence"}}},
      {"We visited Florence in May.", {{PIIKind::placeName, "Florence"}}},
      {"She works at Novexa now.", {{PIIKind::organization, "Novexa"}}},
      {"He got a job at Marlow Kent.", {{PIIKind::organization, "Marlow Kent"}}},
      {"She works at night this week.", {}},
      {"My cat Luna knocked the glass over.", {}},
      {"The puppy, Bella, chewed my shoe.", {}},
      {"Hurricane Milton is heading north.", {}},
      {"We watched Storm Ciaran from the window.", {}},
      {"A Cooper mini was parked outside.", {}},
      {"Set the Morgan template as default.", {}},
      {"Quinn dishwashers are quieter.", {}},
      {"Restart the Jenkins pipeline.", {}},
      {"My brother Tendai is visiting.", {{PIIKind::personName, "Tendai"}}},
      {"Morgan's car is blocking the drive.", {{PIIKind::personName, "Morgan"}}},
      {"Tell Imogen the meeting moved.", {{PIIKind::personName, "Imogen"}}},
      {"I walked the dog with Luna.", {{PIIKind::personName, "Luna"}}},
      {"Marisol plays guitar on Sundays.", {{PIIKind::personName, "Marisol"}}},
      {"Northern Rail cancelled my train.", {{PIIKind::organization, "Northern Rail"}}},
      {"Oakwood High sent a letter.", {{PIIKind::organization, "Oakwood High"}}},
      {"Bristol Rovers lost at home.", {{PIIKind::organization, "Bristol Rovers"}}},
      {"Green Power is the future.", {}},
      {"Primary school places are tight.", {}},
  });
}

// A well-known firm's name goes on into its arm: a country it serves or a word of its trade ("Amazon UK",
// "Ocado Retail"), but not into one of its products; a compass word or "New" leads a firm's name.
TEST(PIIDetector, FirmsFoundWithTheirArmsAndLeadingWords) {
  expectFound({
      {"Apple released the update last night.", {{PIIKind::organization, "Apple"}}},
      {"Apple pie is on the menu.", {}},
      {"Apple and pear crumble for pudding.", {}},
      {"Amazon UK sends the parcels late.", {{PIIKind::organization, "Amazon UK"}}},
      {"Amazon Prime renewed without asking.", {}},
      {"Vodafone Ireland charges more for roaming.", {{PIIKind::organization, "Vodafone Ireland"}}},
      {"I got a refund from Netflix Canada.", {{PIIKind::organization, "Netflix Canada"}}},
      {"Ocado Retail cancelled my order.", {{PIIKind::organization, "Ocado Retail"}}},
      {"I had a letter from Vodafone Business.", {{PIIKind::organization, "Vodafone Business"}}},
      {"Tesco Express closed early tonight.", {{PIIKind::organization, "Tesco Express"}}},
      {"Google Calendar sent me a reminder.", {}},
      {"Google Sheets crashed again.", {}},
      {"Microsoft Word froze twice today.", {}},
      {"Spotify Premium costs more now.", {}},
      {"We switched to Northern Lights Media for the ads.", {{PIIKind::organization, "Northern Lights Media"}}},
      {"Western Harbour Logistics shipped the pallets.", {{PIIKind::organization, "Western Harbour Logistics"}}},
      {"New Horizon Bank froze my account.", {{PIIKind::organization, "New Horizon Bank"}}},
      {"The Northern Lights were amazing last night.", {}},
      {"The Western Sales Team moved the call.", {}},
      {"New Year plans are still open.", {}},
      {"Target changed the return policy.", {{PIIKind::organization, "Target"}}},
      {"Ford recalled the model.", {{PIIKind::organization, "Ford"}}},
      {"Three failed and two passed.", {}},
      {"I got an email from Amazon yesterday.", {{PIIKind::organization, "Amazon"}}},
      {"We had a call with Google about the ads.", {{PIIKind::organization, "Google"}}},
      {"A slice of Apple pie, please.", {}},
      {"Listen to Apple Music on the train.", {}},
      {"eBay refunded me in the end.", {{PIIKind::organization, "eBay"}}},
      {"I sold the bike on eBay last week.", {{PIIKind::organization, "eBay"}}},
      {"easyJet delayed the flight again.", {{PIIKind::organization, "easyJet"}}},
      {"The iPhone update broke my alarm.", {}},
      {"Kelso Pine Marketing emailed the proposal.", {{PIIKind::organization, "Kelso Pine Marketing"}}},
      {"Brightwell Cleaning Service sent the invoice.", {{PIIKind::organization, "Brightwell Cleaning Service"}}},
      {"We hired Fenwick Digital Marketing for the launch.", {{PIIKind::organization, "Fenwick Digital Marketing"}}},
      {"Customer Service called back at last.", {}},
      {"Product Design moved the review.", {}},
      {"Ask Marcus about the Finance budget.", {{PIIKind::personName, "Marcus"}}},
      {"Octopus raised my direct debit.", {{PIIKind::organization, "Octopus"}}},
      {"The octopus at the aquarium was huge.", {}},
      {"I grabbed a sausage roll from Greggs.", {{PIIKind::organization, "Greggs"}}},
      {"Take the subway to the museum.", {}},
      {"The Delta variant spread fast.", {}},
      {"Amazon Pharmacy shipped my prescription.", {{PIIKind::organization, "Amazon Pharmacy"}}},
      {"She just bought a Tesla.", {}},
      {"I booked an Airbnb for the weekend.", {}},
      {"My Tesla needs charging.", {}},
      {"There's a Tesco bag in the car.", {{PIIKind::organization, "Tesco"}}},
      {"The email came from an Uber address.", {{PIIKind::organization, "Uber"}}},
      {"I have an interview at Tesla on Monday.", {{PIIKind::organization, "Tesla"}}},
      {"Mozilla Firefox is faster now.", {}},
      {"Shares in Shell plc fell.", {{PIIKind::organization, "Shell plc"}}},
      {"I wrote to Santander UK plc about it.", {{PIIKind::organization, "Santander UK plc"}}},
      {"Toyota UK Ltd recalled the car.", {{PIIKind::organization, "Toyota UK Ltd"}}},
      {"The plc rules changed this year.", {}},
      {"Book Club Night is on Thursday.", {}},
      {"Hospital Car Park charges went up again.", {}},
      {"Energy Saving Trust sent a leaflet.", {{PIIKind::organization, "Energy Saving Trust"}}},
      {"The Kingsway Dental Practice moved my check-up.", {{PIIKind::organization, "Kingsway Dental Practice"}}},
      {"Department of Health answered my letter.", {{PIIKind::organization, "Department of Health"}}},
      {"The Honda broke down again.", {}},
      {"The Tesla needs charging.", {}},
      {"The BBC says it will rain.", {{PIIKind::organization, "BBC"}}},
      {"The FBI confirmed the arrest.", {{PIIKind::organization, "FBI"}}},
  });
}

// Names that stand for something else: a name in a compound with the capitalised word opening its sentence, a
// name that more often names a planet, a program or a wine, an app's name before what people say, a brand before
// what it makes, a platform standing for its app; beside them the real names that read the same.
TEST(PIIDetector, NamesStandingForThingsFindNoOne) {
  expectFound({
      {"Bloody Mary for brunch.", {}},
      {"Eggs Benedict for brunch.", {}},
      {"Chicken Kiev for dinner.", {}},
      {"Big Ben was covered in scaffolding.", {}},
      {"Baked Alaska is on the menu tonight.", {}},
      {"Bloody Mary called again.", {{PIIKind::personName, "Mary"}}},
      {"Poor Anna had a rough day.", {{PIIKind::personName, "Anna"}}},
      {"Maybe Chloe knows the code.", {{PIIKind::personName, "Chloe"}}},
      {"Apparently Tomasz is ill again.", {{PIIKind::personName, "Tomasz"}}},
      {"Send Tom the file.", {{PIIKind::personName, "Tom"}}},
      {"Coach Taylor moved the session.", {{PIIKind::personName, "Taylor"}}},
      {"Leaving Lisbon on Friday.", {{PIIKind::placeName, "Lisbon"}}},
      {"Venus is really bright this week.", {}},
      {"Lua is a small scripting language.", {}},
      {"Bordeaux goes well with beef.", {}},
      {"Venus said she would call.", {{PIIKind::personName, "Venus"}}},
      {"Ask Venus about the invoice.", {{PIIKind::personName, "Venus"}}},
      {"Hi Venus, thanks for the notes.", {{PIIKind::personName, "Venus"}}},
      {"Venus Ortega joined the team.", {{PIIKind::personName, "Venus Ortega"}}},
      {"She moved to Bordeaux for work.", {{PIIKind::placeName, "Bordeaux"}}},
      {"Duolingo says I missed a day.", {}},
      {"Strava says my run was slow.", {}},
      {"Kwabena says hi.", {{PIIKind::personName, "Kwabena"}}},
      {"Disney films were my childhood.", {}},
      {"Nike trainers are comfy.", {}},
      {"Kia cars are cheap to run.", {}},
      {"Nike Air Max are too pricey.", {}},
      {"Disney bought the studio.", {{PIIKind::organization, "Disney"}}},
      {"Zara refunded my order.", {{PIIKind::organization, "Zara"}}},
      {"Nike makes my favourite shoes.", {{PIIKind::organization, "Nike"}}},
      {"Nike announced a new CEO.", {{PIIKind::organization, "Nike"}}},
      {"Netflix is down again tonight.", {}},
      {"Spotify keeps crashing on my phone.", {}},
      {"Instagram won't load my stories.", {}},
      {"We watched it on Netflix last night.", {}},
      {"She posted the photos on Instagram.", {}},
      {"Netflix won't refund me.", {{PIIKind::organization, "Netflix"}}},
      {"I have an interview at Netflix next week.", {{PIIKind::organization, "Netflix"}}},
      {"Mariam works on YouTube's ads team.", {{PIIKind::personName, "Mariam"}, {PIIKind::organization, "YouTube"}}},
      {"I sold the bike on eBay last week.", {{PIIKind::organization, "eBay"}}},
  });
}

TEST(PIIDetector, ScansRunConcurrentlyOnOneDetector) {
  const PIIDetector detector(true, HideList{.terms = {"Acme"}});
  const std::string text = "Anna Schmidt of Acme at 42 Oak Street, mail anna@example.com, host 10.1.2.3.";
  const auto expected = detector.scan(text);
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i)
        if (detector.scan(text) != expected) ++mismatches;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(expected.size(), 5u);
}

// Rows that a backtracking engine would run in quadratic time on some texts use a linear scanner; on what a
// person writes it must find exactly what the row's own pattern finds.
TEST(PIIDetector, LinearRowsFindWhatTheirPatternsFindOnOrdinaryText) {
  std::vector<std::string> texts{
      "Mail anna.schmidt@example.com or bob+tag@mail.example.co.uk today.",
      "first.last@sub.domain.org, x@y.io; a@b.c is too short, a@b.c1 too, a@b.co1m stops early.",
      "user@host without a dot, user@@host.com, @example.com alone, name@-dash-.com and a-b@c-d.e-f.gh",
      "two in a row: a@b.com@c.org and x@foo@bar.com and trailing dots u@v.com. and u@v..com",
      "percent%and_under@scores.example.travel, 100% sure@home.net, ü@example.com, ab@example.x.yz9",
      "-----BEGIN RSA PRIVATE KEY-----\nMIIB\n-----END RSA PRIVATE KEY-----",
      "-----BEGIN PRIVATE KEY-----\nAAA\n-----BEGIN EC PRIVATE KEY-----\nBBB\n-----END EC PRIVATE KEY----- and "
      "-----END PRIVATE KEY-----",
      "-----BEGIN PUBLIC KEY-----\nx\n-----END PUBLIC KEY----- then -----BEGIN  PRIVATE KEY-----y-----END "
      "OPENSSH PRIVATE KEY-----",
      "-----BEGIN RSA PRIVATE KEY----- with no end, -----END RSA PRIVATE KEY----- before a later "
      "-----BEGIN DSA PRIVATE KEY-----",
  };
  for (const char* sample : {"pii-sample.txt", "chat-sample.txt"})
    for (const auto& record : orvik::test::GuardSample::load(sample)) texts.push_back(record.text);
  int rowsWithScanners = 0;
  for (const PIIDetector::Rule& row : PIIDetector::rules()) {
    if (!row.scanner) continue;
    ++rowsWithScanners;
    for (const std::string& text : texts) {
      std::vector<Text::Range> expected;
      for (const Regex::Match& match : row.regex.allMatches(text)) expected.push_back(match.range());
      EXPECT_EQ(row.scanner(Text::toUnicodeString(text)), expected) << row.regex.pattern() << " on: " << text;
    }
  }
  EXPECT_EQ(rowsWithScanners, 2);
}

// Rows tried only where their matches may start must find exactly what trying their pattern everywhere finds.
TEST(PIIDetector, RowsTriedAtTheirStartsFindWhatTheirPatternsFind) {
  std::vector<std::string> texts{
      "password: hunter22, PASSWORD = 'abcdefg', Passwd:\"q1w2e3r4\" and pwd\t=\tzzzzzz9",
      "API_KEY=abc123def, api-key :  k3y-value, apikey:short, my access_token : xyzxyzxyz; auth-token=\"123456\"",
      "\u017Fecret: abcdefgh (a long s), to\u212Aen: abcdefgh (a Kelvin sign), pa\u00DFword: abcdefgh, "
      "PA\u1E9EWORD: abcdefgh",
      "xpassword: abcdefgh, password_: abcdefgh, token:\n\n   value123, secret\u00A0:\u2003abcdefgh, :: == :=",
      "at 10:30 the ratio was 3:2 and a=b, see https://example.com:8080/token=abcdef; secret:abcdefghijklmnop",
      "                                   token                                        :    abcdefgh",
  };
  for (const char* sample : {"pii-sample.txt", "chat-sample.txt", "chat-sample-2.txt"})
    for (const auto& record : orvik::test::GuardSample::load(sample)) texts.push_back(record.text);
  int rowsWithStarts = 0;
  for (const PIIDetector::Rule& row : PIIDetector::rules()) {
    if (!row.starts) continue;
    ++rowsWithStarts;
    for (const std::string& text : texts) {
      const Regex::Subject subject(text);
      std::vector<std::vector<Text::Range>> expected, found;
      for (const Regex::Match& match : row.regex.allMatches(subject)) expected.push_back({match.range(), match.range(1)});
      for (const Regex::Match& match : row.regex.matchesStartingAt(subject, row.starts(subject.utf16())))
        found.push_back({match.range(), match.range(1)});
      EXPECT_EQ(found, expected) << row.regex.pattern() << " on: " << text;
    }
  }
  EXPECT_GE(rowsWithStarts, 1);
}

// The address finder tries its shapes only where a match can start (at a number or a unit word, near a lead
// word or a street word before a number); it must find exactly what trying every shape at every position finds.
TEST(PIIDetector, AddressShapesTriedAtTheirStartsFindWhatTryingEverywhereFinds) {
  std::vector<std::string> texts{
      "(Karl Johans gate 22) and [Van Gogh Straat 5], x-Hauptstraße 12, Via Roma 5, VIA ROMA 6, via\u00A0roma 7",
      "12 rue de Rivoli, 12bis RUE du Bac, Ul. Długa 5, Calle Mayor 3, 28013 Madrid; Mariahilfer Straße 88",
      "Bağdat Caddesi 120, Gran Vía 32, Strandvejen\t\t14\n2900 Hellerup, A\u2003Road 1, Rua\u3000Augusta 9",
      "numbers \u0661\u0662 Rue Nord, line\nRue 5\n12 Avenue Foch, ,rue Cler 4, Ăvenue 1, Allée des Pins 3",
      "Appelstraat 9-11 and Keizersgracht 123 1015 CJ Amsterdam; Wien, Ringstraße 1; x\U0001D400Y 3 St",
      "Flat 3, 12 Church Road; (Apt 4B 221B Baker Street) xFlat 2, 5 Mill Lane; -P.O. Box 12, P. O.\tBox 9",
      "o'Brien gate 22, O'Neill Johans gate 3, 12 bis, rue du Bac; 7 ter RUE Cler, 3,\nrue Jacob 4, van Gogh 5",
      "Haus 12 1234 Hauptstraße 5; Foo 9 10115 Berlin Schillerstraße 3; \U0001D7D9\U0001D7DA Main Street",
      "x12 Oak Road, _12 Elm Street, \u0663 Rue X, Ave 5 Main St. 6 Suite 200, Suite 3, 4 Elm St NW, Broadway 5",
  };
  for (const char* sample : {"pii-sample.txt", "chat-sample.txt", "chat-sample-2.txt", "tuning-sample.txt"})
    for (const auto& record : orvik::test::GuardSample::load(sample)) texts.push_back(record.text);
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  texts.push_back(all);
  const AddressFinder& finder = AddressFinder::shared();
  for (const std::string& text : texts) {
    const icu::UnicodeString utf16 = Text::toUnicodeString(text);
    std::vector<std::pair<std::size_t, std::size_t>> found, everywhere;
    for (const EntityMatch& match : finder.find(utf16, "en")) found.emplace_back(match.range.location, match.range.length);
    for (const EntityMatch& match : finder.findTryingEverywhere(utf16))
      everywhere.emplace_back(match.range.location, match.range.length);
    EXPECT_EQ(found, everywhere) << text;
  }
}

// The hide-list stage matches all terms in one pass; it must find what one case-insensitive pattern per term,
// longest term first, finds.
TEST(PIIDetector, OnePassTermMatchingFindsWhatOnePatternPerTermFinds) {
  struct Case {
    std::vector<std::string> terms;
    std::string text;
  };
  const std::vector<Case> cases{
      {{"York", "New York", "york"}, "New York and York, NEW YORK, yorkshire and New-York."},
      {{"aa", "a", "aaa"}, "aaaa a aa aaa aaaa-aa"},
      {{"Straße", "STRASSE", "ss"}, "Hauptstraße, HAUPTSTRASSE, Straße 5, strasse, ss and ß"},
      {{"İstanbul", "σοφία", "Ωmega"}, "İSTANBUL istanbul, ΣΟΦΊΑ σοφία σοφίας, ωMEGA and ΩMEGA"},
      {{"a.b", "c++", "(x)", "$5"}, "a.b axb A.B c++ C++d (x) (X)y $5 $50"},
      {{"Ünal", "unal", "😀 face"}, "Ünal unal Ǘnal 😀 face 😀 FACE e\u0301"},
      {{"  Acme ", "", "ACME", "Acme Corp"}, "ACME's offer from Acme Corp and acme corp, Acmeco."},
  };
  for (const Case& c : cases) {
    const HideList list{.terms = c.terms};
    std::vector<PIIFinding> expected;
    std::vector<Text::Range> taken;
    for (const std::string& term : list.cleanTerms()) {
      Regex::Options options;
      options.caseInsensitive = true;
      const Regex pattern("(?<![\\p{L}\\p{N}])" + Regex::escapedPattern(term) + "(?![\\p{L}\\p{N}])", options);
      for (const Regex::Match& match : pattern.allMatches(c.text)) {
        const Text::Range range = match.range();
        if (std::any_of(taken.begin(), taken.end(), [&](const Text::Range& t) {
              return std::max(t.location, range.location) < std::min(t.end(), range.end());
            }))
          continue;
        taken.push_back(range);
        expected.push_back(PIIFinding{PIIKind::listedTerm, match.text(), range});
      }
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const PIIFinding& a, const PIIFinding& b) { return a.range.location < b.range.location; });
    EXPECT_EQ(scan(c.text, list), expected) << c.text;
  }
}

TEST(PIIDetector, EmailPartsAreBoundedAsTheMailStandardBoundsThem) {
  const std::string local(70, 'a');
  EXPECT_EQ(kindsAndTexts(scan(local + "@example.com")), (Found{{PIIKind::email, local.substr(6) + "@example.com"}}));
  std::string longDomain;
  for (int i = 0; i < 60; ++i) longDomain += "abcd.";
  // The domain is read within 255 characters after the "@": the last whole label there ends the match.
  const auto found = scan("x@" + longDomain + "com");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].range.length, 2u + 255u - 1u);
}

}  // namespace pii_detector_tests
