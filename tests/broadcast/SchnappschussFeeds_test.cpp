// The broadcaster's feeds in the snapshot: they travel with the notes, a
// snapshot of an older publisher (no feeds at all) still reads, and what a
// hostile or broken publisher puts there is refused, on both sides, by the
// same address rule as "feed add".

#include "Datenbank.h"
#include "FeedQuellen.h"
#include "Schnappschuss.h"
#include "SchnappschussHilfe.h"
#include "WebAdresse.h"
#include "WebEmpfang.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace pinwick;
using namespace pinwick::test;

namespace {

Schnappschuss MitFeeds(int feeds) {
    Schnappschuss s;
    s.kopf.version = 1765350000000;
    s.kopf.veroeffentlicht =
        QDateTime::fromString(QStringLiteral("2026-12-10T07:00:00Z"), Qt::ISODate);
    s.kopf.ablauf = s.kopf.veroeffentlicht.addDays(7);
    s.kopf.schluessel = QStringLiteral("BA9B49E2C42BF915");
    s.einstellungen = BeispielEinstellungen();
    s.notizen = BeispielNotizen(2);
    s.feeds = BeispielFeeds(feeds);
    return s;
}

// The JSON of a snapshot with three feeds, changed by `aendern`.
QByteArray Json(const std::function<void(QJsonObject&)>& aendern) {
    QJsonObject o = QJsonDocument::fromJson(*SchnappschussSchreiben(MitFeeds(3))).object();
    aendern(o);
    return QJsonDocument(o).toJson();
}

// The JSON with the second feed's column set to `wert`.
QByteArray FeedMit(const char* spalte, const QJsonValue& wert) {
    return Json([&](QJsonObject& o) {
        QJsonArray feeds = o[QStringLiteral("feeds")].toArray();
        QJsonObject f = feeds[1].toObject();
        f[QLatin1String(spalte)] = wert;
        feeds[1] = f;
        o[QStringLiteral("feeds")] = feeds;
    });
}

struct FeedLeseFall {
    const char* name;
    std::function<QByteArray()> daten;
    int feeds;         // read with this many feeds
    const char* grund; // or refused for this
};
void PrintTo(const FeedLeseFall& f, std::ostream* os) {
    *os << f.name;
}

const FeedLeseFall FeedLeseFaelle[] = {
    {"drei", [] { return Json([](QJsonObject&) {}); }, 3, nullptr},
    {"keine", [] { return *SchnappschussSchreiben(MitFeeds(0)); }, 0, nullptr},
    // An older publisher knew of no feeds.
    {"aelterer_sender",
     [] { return Json([](QJsonObject& o) { o.remove(QStringLiteral("feeds")); }); }, 0, nullptr},
    {"null", [] { return Json([](QJsonObject& o) { o[QStringLiteral("feeds")] = QJsonValue(); }); },
     0, nullptr},
    {"unbekannte_spalte", [] { return FeedMit("Symbol", QStringLiteral("x")); }, 3, nullptr},
    {"kein_array", [] { return Json([](QJsonObject& o) { o[QStringLiteral("feeds")] = 3; }); }, 0,
     "feeds: not a list"},
    {"zeile_kein_objekt",
     [] {
         return Json(
             [](QJsonObject& o) { o[QStringLiteral("feeds")] = QJsonArray{QStringLiteral("x")}; });
     },
     0, "a row is not an object"},
    {"zu_viele",
     [] {
         return Json([](QJsonObject& o) {
             QJsonArray feeds;
             const QJsonObject eins = o[QStringLiteral("feeds")].toArray()[0].toObject();
             for (int i = 0; i <= FeedsHoechstens; ++i)
                 feeds.append(eins);
             o[QStringLiteral("feeds")] = feeds;
         });
     },
     0, "more than 200 feeds"},
    {"datei_adresse", [] { return FeedMit("Adresse", QStringLiteral("file:///etc/passwd")); }, 0,
     "Adresse: not an http"},
    {"mit_passwort",
     [] { return FeedMit("Adresse", QStringLiteral("https://ich:geheim@news.example/")); }, 0,
     "Adresse: not an http"},
    {"ohne_host", [] { return FeedMit("Adresse", QStringLiteral("https:///feed.xml")); }, 0,
     "Adresse: not an http"},
    {"ohne_adresse",
     [] {
         return Json([](QJsonObject& o) {
             QJsonArray feeds = o[QStringLiteral("feeds")].toArray();
             QJsonObject f = feeds[0].toObject();
             f.remove(QStringLiteral("Adresse"));
             feeds[0] = f;
             o[QStringLiteral("feeds")] = feeds;
         });
     },
     0, "Adresse: not an http"},
    {"adresse_zu_lang",
     [] { return FeedMit("Adresse", QStringLiteral("https://n.example/") + QString(2000, u'a')); },
     0, "Adresse: text too long"},
    {"titel_zu_lang", [] { return FeedMit("Titel", QString(1001, u't')); }, 0,
     "Titel: text too long"},
    {"anzahl_als_text", [] { return FeedMit("Anzahl", QStringLiteral("5")); }, 0,
     "Anzahl: not a whole number"},
    {"farbe_bruch", [] { return FeedMit("Farbe", 1.5); }, 0, "Farbe: not a whole number"},
};

class SchnappschussFeedsLesen : public ::testing::TestWithParam<FeedLeseFall> {};

TEST_P(SchnappschussFeedsLesen, Fall) {
    const FeedLeseFall& f = GetParam();
    QString grund;
    const std::optional<Schnappschuss> s = SchnappschussLesen(f.daten(), &grund);
    if (f.grund) {
        EXPECT_FALSE(s);
        EXPECT_TRUE(grund.contains(QLatin1String(f.grund))) << grund.toStdString();
        return;
    }
    ASSERT_TRUE(s) << grund.toStdString();
    EXPECT_EQ(s->feeds.size(), f.feeds);
    EXPECT_EQ(s->notizen.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Feeds, SchnappschussFeedsLesen, ::testing::ValuesIn(FeedLeseFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

struct FeedSchreibFall {
    const char* name;
    std::function<void(SchnappschussZeile&)> aendern;
    const char* grund;
};
void PrintTo(const FeedSchreibFall& f, std::ostream* os) {
    *os << f.name;
}

// The publisher writes nothing that receivers would refuse.
const FeedSchreibFall FeedSchreibFaelle[] = {
    {"ftp",
     [](SchnappschussZeile& z) {
         z[QStringLiteral("Adresse")] = QStringLiteral("ftp://n.example/f");
     },
     "Adresse: not an http"},
    {"benutzer",
     [](SchnappschussZeile& z) {
         z[QStringLiteral("Adresse")] = QStringLiteral("http://u@n.example/f");
     },
     "Adresse: not an http"},
    {"fremde_spalte", [](SchnappschussZeile& z) { z[QStringLiteral("Symbol")] = 1; },
     "Symbol: not a column"},
    {"anzahl_text",
     [](SchnappschussZeile& z) { z[QStringLiteral("Anzahl")] = QStringLiteral("3"); },
     "Anzahl: not a whole number"},
};

class SchnappschussFeedsSchreiben : public ::testing::TestWithParam<FeedSchreibFall> {};

TEST_P(SchnappschussFeedsSchreiben, Verweigert) {
    Schnappschuss s = MitFeeds(2);
    GetParam().aendern(s.feeds[1]);
    QString grund;
    EXPECT_FALSE(SchnappschussSchreiben(s, &grund));
    EXPECT_TRUE(grund.contains(QLatin1String(GetParam().grund))) << grund.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Feeds, SchnappschussFeedsSchreiben, ::testing::ValuesIn(FeedSchreibFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// Written, read back and kept as the bar's copy, the feeds come out of the
// copy as the bar reads a share's: the same values, through FeedsLesen.
TEST(SchnappschussFeeds, BisInDieKopie) {
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("kopie.kav"));
    for (const int anzahl : {4, 0}) {
        SCOPED_TRACE(anzahl);
        const Schnappschuss s = MitFeeds(anzahl);
        QString grund;
        const std::optional<Schnappschuss> zurueck =
            SchnappschussLesen(*SchnappschussSchreiben(s), &grund);
        ASSERT_TRUE(zurueck) << grund.toStdString();
        EXPECT_EQ(zurueck->feeds, s.feeds);
        ASSERT_NO_THROW(SchnappschussAlsDatei(*zurueck, ziel));
        Datenbank db(ziel, Datenbank::Zugriff::NurLesen);
        const QList<FeedQuelle> feeds = FeedsLesen(db);
        ASSERT_EQ(feeds.size(), anzahl);
        for (int i = 0; i < anzahl; ++i) {
            const SchnappschussZeile& z = s.feeds[i];
            EXPECT_EQ(feeds[i].id, z.value(QStringLiteral("ID")).toLongLong());
            EXPECT_EQ(feeds[i].adresse, z.value(QStringLiteral("Adresse")).toString());
            EXPECT_EQ(feeds[i].titel, z.value(QStringLiteral("Titel")).toString());
            EXPECT_EQ(feeds[i].farbe, z.value(QStringLiteral("Farbe")).toInt());
            EXPECT_EQ(feeds[i].anzahl, z.value(QStringLiteral("Anzahl")).toInt());
            EXPECT_EQ(feeds[i].aktiv, z.value(QStringLiteral("Aktiv")).toInt() != 0);
        }
    }
}

struct AdressFall {
    const char* name;
    const char* adresse;
    bool erlaubt;
};
void PrintTo(const AdressFall& f, std::ostream* os) {
    *os << f.name;
}
class WebAdresseRegel : public ::testing::TestWithParam<AdressFall> {};

// One rule for feeds and broadcast paths alike.
TEST_P(WebAdresseRegel, FeedUndBroadcast) {
    const QString adresse = QString::fromUtf8(GetParam().adresse);
    EXPECT_EQ(FeedAdresseErlaubt(QUrl(adresse)), GetParam().erlaubt);
    EXPECT_EQ(WebAdresseFehler(adresse).isEmpty(), GetParam().erlaubt)
        << WebAdresseFehler(adresse).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, WebAdresseRegel,
    ::testing::Values(AdressFall{"https", "https://notes.example/pinwick/", true},
                      AdressFall{"http", "http://intranet/broadcast.json", true},
                      AdressFall{"gross", "HTTPS://Notes.Example/", true},
                      AdressFall{"port", "https://127.0.0.1:8443/b", true},
                      AdressFall{"ftp", "ftp://notes.example/", false},
                      AdressFall{"datei", "file:///srv/pw.kav", false},
                      AdressFall{"pfad", "/mnt/share/pw.kav", false},
                      AdressFall{"ohne_host", "https:///b.json", false},
                      AdressFall{"benutzer", "https://admin@notes.example/", false},
                      AdressFall{"passwort", "https://admin:geheim@notes.example/", false},
                      AdressFall{"leer", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
