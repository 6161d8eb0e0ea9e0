/*
 * Exercises ickHTTP's blocking retrieve against a scripted local server and a real nginx instance.
 * Each test goes through fetch, which sets the address and login, runs Retrieve, and collects the
 * data and status events plus any HttpError into an Outcome. verifyFailure then checks the error
 * text and that no reported text carries the login or password. The cases cover settings read from
 * the ini file, piecewise delivery and charset decoding, preset Basic authorization, timeouts and
 * deadlines, truncated and oversized bodies, stopping or deleting the component mid-retrieve,
 * redirect rules, address checks and a TLS certificate failure.
 */
#include "FakeHttpServer.h"
#include "NginxServer.h"
#include "TestSupport.h"

#include "net/ickHTTP.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace TestSupport;

namespace {
// Distinctive values, so a substring search in error and status texts can only match if a text
// really contains them.
const QString Login = QStringLiteral("agent-login-7Q");
const QString Secret = QStringLiteral("pw-Z9-secret");

// Everything one retrieve reported.
struct Outcome
{
    QString text;
    // Running byte count carried by each data event, in order; the tests expect it to rise with
    // every event and to end at the body size.
    QList<qint32> counts;
    // Text of each data event kept apart so tests can count events; text is their concatenation.
    QStringList pieces;
    QStringList statusTexts;
    QString error;
    // Set only when Retrieve threw HttpError, in which case error holds its description.
    bool failed = false;
    // Wall time that Retrieve blocked, including any wait for a timeout or deadline.
    qint64 ms = 0;
};

// Sets address, user and password before every run, so a reused component never keeps the previous
// login. Retrieve blocks until the page is in or has failed, and events arrive meanwhile through
// the two connections. Both are cut afterwards because their lambdas hold a reference to the local
// Outcome; a later fetch on the same component would otherwise write into an object that no longer
// exists.
Outcome fetch(ickHTTP& http, const QString& address, const QString& user = Login,
              const QString& password = Secret)
{
    Outcome o;
    http.setAddress(address);
    http.setUser(user);
    http.setPassword(password);
    const auto d = QObject::connect(&http, &ickHTTP::data, [&o](qint32 count, const QString& p) {
        o.counts << count;
        o.pieces << p;
        o.text += p;
    });
    const auto s = QObject::connect(&http, &ickHTTP::status,
                                    [&o](int, const QString& t) { o.statusTexts << t; });
    QElapsedTimer timer;
    timer.start();
    // An HttpError is recorded rather than rethrown, so failure tests can inspect the Outcome just
    // like a success.
    try {
        http.setAction(ickHTTP::Retrieve);
    } catch (const HttpError& e) {
        o.failed = true;
        o.error = e.description();
    }
    o.ms = timer.elapsed();
    QObject::disconnect(d);
    QObject::disconnect(s);
    return o;
}

// Appends ASCII table rows until at least size bytes exist, then cuts to exactly size, so the last
// row may end mid-tag; pageBody(100) gives 100 bytes and pageBody(0) an empty array.
QByteArray pageBody(int size)
{
    QByteArray body;
    for (int i = 0; body.size() < size; ++i)
        body += "<tr><td>line " + QByteArray::number(i) + "</td></tr>\n";
    return body.left(size);
}
} // namespace

class tst_ickHTTP : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void settings_data();
    void settings();
    void piecesArriveInOrder();
    void decodesCharset_data();
    void decodesCharset();
    void presetBasicAuthorization();
    void nginxPageWithLogin();
    void wrongLoginFailsOnce();
    void serverError();
    void refusedConnection();
    void unknownHost();
    void silentServerTimesOut();
    void tricklingServerMeetsTheDeadline();
    void bodyCutOff_data();
    void bodyCutOff();
    void bodyOverLimit_data();
    void bodyOverLimit();
    void stopDuringRetrieve();
    void stopFromEvent_data();
    void stopFromEvent();
    void secondRetrieveThrows();
    void destroyedDuringRetrieve_data();
    void destroyedDuringRetrieve();
    void sameOriginRedirectFollowed();
    void redirectChain_data();
    void redirectChain();
    void foreignRedirectRefused();
    void otherHostSamePortRedirectRefused();
    void invalidAddress_data();
    void invalidAddress();
    void credentialsInAddressNotShown();
    void selfSignedCertificateFails();

private:
    // A failure whose texts must not give away the login or the password.
    void verifyFailure(const Outcome& o, const QString& fragment);

    // Replaced in init before each test, so every test reads its own ini settings and none carry
    // over into the next.
    std::unique_ptr<SettingsSandbox> m_settings;
};

void tst_ickHTTP::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
}

// The error is matched by substring so callers name only the telling part; the login and password
// are searched for in every status text as well as in the error.
void tst_ickHTTP::verifyFailure(const Outcome& o, const QString& fragment)
{
    // The page text, cut to 200 characters, is printed when a failure was expected but the
    // retrieve succeeded.
    QVERIFY2(o.failed, qPrintable(o.text.left(200)));
    QVERIFY2(o.error.contains(fragment), qPrintable(o.error));
    for (const QString& t : o.statusTexts + QStringList{o.error}) {
        QVERIFY2(!t.contains(Login), qPrintable(t));
        QVERIFY2(!t.contains(Secret), qPrintable(t));
    }
}

// The %20 in the keys is how QSettings writes spaces in ini keys. Values that are not numbers or
// are negative fall back to the defaults of 60 seconds and 16777216 bytes, which is 16 × 1024 ×
// 1024.
void tst_ickHTTP::settings_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("defaults") << QString() << 60 << qint64(16777216);
    QTest::newRow("set") << "HTTP%20Timeout%20Seconds=7\nHTTP%20Body%20Limit%20Bytes=4096\n"
                         << 7 << qint64(4096);
    QTest::newRow("nonsense") << "HTTP%20Timeout%20Seconds=soon\nHTTP%20Body%20Limit%20Bytes=-5\n"
                              << 60 << qint64(16777216);
}

void tst_ickHTTP::settings()
{
    QFETCH(QString, ini);
    QFETCH(int, timeout);
    QFETCH(qint64, limit);
    // The ini file is written before the component is built, so its constructor is what reads
    // these values.
    m_settings->writeIni(QStringLiteral("[General]\n") + ini);
    ickHTTP http;
    QCOMPARE(http.timeoutSeconds(), timeout);
    QCOMPARE(http.bodyLimit(), limit);
}

void tst_ickHTTP::piecesArriveInOrder()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // Bodies of 3000 and 5000 bytes between short markers, sent 40 ms apart so they reach the
    // client as separate reads; the total is 15 + 3000 + 20 + 5000 + 17 = 8052 bytes.
    const QList<QByteArray> pieces{"<html>\n<table>\n", pageBody(3000), "<tr><td>middle</td>\n",
                                   pageBody(5000), "</table>\n</html>\n"};
    server.setAnswer("/stats", FakeHttpServer::ok(pieces, "text/html", 40));
    ickHTTP http;
    const Outcome o = fetch(http, server.url("/stats"));
    QVERIFY2(!o.failed, qPrintable(o.error));
    QCOMPARE(o.text.toLatin1(), pieces.join());
    // At least as many events as pieces, since one piece may still be split across several reads.
    QVERIFY2(o.pieces.size() >= pieces.size(), "each timed piece is its own data event");
    // counts is cumulative: each event's count must exceed the one before, and the last must equal
    // the 8052-byte total.
    for (int i = 1; i < o.counts.size(); ++i)
        QVERIFY(o.counts.at(i) > o.counts.at(i - 1));
    QCOMPARE(o.counts.last(), qint32(pieces.join().size()));
    // The first status comes before any data, and a status marks the start of the data phase.
    QCOMPARE(o.statusTexts.first(), QStringLiteral("Connecting to host ..."));
    QVERIFY(o.statusTexts.contains(QStringLiteral("Receiving data ...")));
    QVERIFY(!http.isBusy());
}

void tst_ickHTTP::decodesCharset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QString>("expected");
    // Without a usable charset each byte maps to the Latin-1 character of the same value, so 0xe9
    // becomes é. The UTF-8 row splits the two bytes of é across pieces, which decodes correctly
    // only if the decoder keeps its state from one data event to the next; that row also quotes
    // the charset value.
    QTest::newRow("no charset is Latin-1")
        << QByteArray("text/html") << QList<QByteArray>{"caf\xe9 ", "\xfc"}
        << QStringLiteral("caf\u00e9 \u00fc");
    QTest::newRow("unknown charset is Latin-1")
        << QByteArray("text/html; charset=x-unheard-of") << QList<QByteArray>{"\xe9"}
        << QStringLiteral("\u00e9");
    QTest::newRow("utf-8 split inside a character")
        << QByteArray("text/html; charset=\"UTF-8\"") << QList<QByteArray>{"caf\xc3", "\xa9!"}
        << QStringLiteral("caf\u00e9!");
}

void tst_ickHTTP::decodesCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QString, expected);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setAnswer("/p", FakeHttpServer::ok(pieces, contentType, 30));
    ickHTTP http;
    const Outcome o = fetch(http, server.url("/p"));
    QVERIFY2(!o.failed, qPrintable(o.error));
    QCOMPARE(o.text, expected);
}

void tst_ickHTTP::presetBasicAuthorization()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeHttpServer::Answer refused;
    refused.head = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                   "Content-Length: 12\r\n\r\n";
    refused.pieces = {"Unauthorized"};
    // Every path answers 401 with a Basic challenge, so a client that waited for the challenge
    // before sending its login would make a second request.
    server.setDefaultAnswer(refused);
    ickHTTP http;
    // A user name with ö checks that user and password are turned into Latin-1 bytes before
    // Base64.
    const Outcome o = fetch(http, server.url("/stats"), QStringLiteral("j\u00f6rg"), Secret);
    verifyFailure(o, QStringLiteral("401"));
    // One request, the login already in it, and no second try.
    QCOMPARE(server.requests().size(), 1);
    // Built from the Latin-1 bytes, in which ö is the single byte 0xf6.
    const QByteArray expected =
        "Authorization: Basic " + (QByteArray("j\xf6rg:") + Secret.toLatin1()).toBase64();
    QVERIFY2(server.requests().first().contains(expected), server.requests().first().constData());
    // The body of the 401 answer is not handed out as page text.
    QVERIFY(o.text.isEmpty());
}

void tst_ickHTTP::nginxPageWithLogin()
{
    NginxServer nginx;
    const QByteArray body = "<html>\n<td>Period Covered</td>\n<td>2001/07/05 00:00</td>\n"
                            "<td>Bytes Transferred</td>\n<td>15234876</td>\n</html>\n";
    nginx.addPage("/stats/site1", body, Login, Secret);
    TARVO_START_NGINX(nginx);
    ickHTTP http;
    const Outcome o = fetch(http, nginx.url("/stats/site1"));
    QVERIFY2(!o.failed, qPrintable(o.error));
    QCOMPARE(o.text.toLatin1(), body);
    QCOMPARE(o.counts.last(), qint32(body.size()));

    // The next day's page and a changed password, served without a restart.
    nginx.addPage("/stats/site1", "next day", Login, QStringLiteral("changed"));
    // The same component with the old password now gets 401, then succeeds once fetch passes the
    // new one, so a failed retrieve leaves it ready for the next.
    verifyFailure(fetch(http, nginx.url("/stats/site1")), QStringLiteral("401"));
    QCOMPARE(fetch(http, nginx.url("/stats/site1"), Login, QStringLiteral("changed")).text,
             QStringLiteral("next day"));
}

void tst_ickHTTP::wrongLoginFailsOnce()
{
    NginxServer nginx;
    nginx.addPage("/stats/site1", "page", QStringLiteral("someone"), QStringLiteral("else"));
    TARVO_START_NGINX(nginx);
    ickHTTP http;
    const Outcome o = fetch(http, nginx.url("/stats/site1"));
    // The server accepts a different login, so the first answer is 401; a single request and a
    // return well under five seconds show that the failure is final and nothing is retried.
    verifyFailure(o, QStringLiteral("Login failed: the server replied 401"));
    QCOMPARE(nginx.requestCount("/stats/site1"), 1);
    QVERIFY2(o.ms < 5000, QByteArray::number(o.ms).constData());
    QVERIFY2(o.text.isEmpty(), "the error page is not delivered as the page");
}

void tst_ickHTTP::serverError()
{
    NginxServer nginx;
    nginx.addStatus("/broken", 500);
    TARVO_START_NGINX(nginx);
    ickHTTP http;
    verifyFailure(fetch(http, nginx.url("/broken")),
                  QStringLiteral("The server replied 500 Internal Server Error"));
}

void tst_ickHTTP::refusedConnection()
{
    // Binding port 0 gets a free port from the system; closing the listener at once leaves nothing
    // there, so the connection is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    ickHTTP http;
    verifyFailure(fetch(http, QStringLiteral("http://127.0.0.1:%1/stats").arg(port)),
                  QStringLiteral("Connection refused by 127.0.0.1"));
}

void tst_ickHTTP::unknownHost()
{
    ickHTTP http;
    // The .invalid top-level domain is reserved and never resolves, so the lookup always fails.
    verifyFailure(fetch(http, QStringLiteral("http://no-such-appliance.invalid/stats")),
                  QStringLiteral("Host no-such-appliance.invalid not found"));
}

void tst_ickHTTP::silentServerTimesOut()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // The server accepts the connection and records the request but never sends an answer.
    server.setSilent(true);
    ickHTTP http;
    http.setTimeoutSeconds(1);
    const Outcome o = fetch(http, server.url("/stats"));
    verifyFailure(o, QStringLiteral("No answer from 127.0.0.1 within 1 seconds"));
    // At least 900 ms shows the one-second timeout was really waited out; under ten seconds shows
    // it did not fall back to the 60-second default.
    QVERIFY2(o.ms >= 900 && o.ms < 10000, QByteArray::number(o.ms).constData());
    // One request only: a timeout brings no second attempt.
    QCOMPARE(server.requests().size(), 1);
}

void tst_ickHTTP::tricklingServerMeetsTheDeadline()
{
    // A byte every 200 ms is never silent for long, yet the page would take a minute.
    FakeHttpServer server;
    QVERIFY(server.listen());
    QList<QByteArray> pieces;
    // 300 one-byte pieces 200 ms apart make 60 seconds in all, while no gap reaches the one-second
    // idle timeout, so only the two-second overall deadline can end the retrieve.
    for (int i = 0; i < 300; ++i)
        pieces << QByteArray("x");
    server.setDefaultAnswer(FakeHttpServer::ok(pieces, "text/html", 200));
    ickHTTP http;
    http.setTimeoutSeconds(1);
    http.setDeadlineSeconds(2);
    const Outcome o = fetch(http, server.url("/stats"));
    verifyFailure(o, QStringLiteral("The page from 127.0.0.1 took longer than 2 seconds"));
    // Coarse timers may fire up to 5 % early.
    QVERIFY2(o.ms >= 1800 && o.ms < 10000, QByteArray::number(o.ms).constData());
}

void tst_ickHTTP::bodyCutOff_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QList<QByteArray>>("pieces");
    // Both rows promise more than they send before the connection ends: 100 of 1000 declared
    // bytes, or a first chunk of 0x64 = 100 bytes followed by a second that declares 100 but
    // carries 50, with no final zero-length chunk.
    QTest::newRow("length given")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n")
        << QList<QByteArray>{pageBody(100)};
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
                             << QList<QByteArray>{"64\r\n" + pageBody(100) + "\r\n",
                                                  "64\r\n" + pageBody(50)};
}

void tst_ickHTTP::bodyCutOff()
{
    QFETCH(QByteArray, head);
    QFETCH(QList<QByteArray>, pieces);
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeHttpServer::Answer cut;
    cut.head = head;
    cut.pieces = pieces;
    // Pieces go out 20 ms apart; the expected error shows the connection closes after the last
    // one.
    cut.gapMs = 20;
    server.setDefaultAnswer(cut);
    ickHTTP http;
    verifyFailure(fetch(http, server.url("/stats")),
                  QStringLiteral("closed the connection before the page was complete"));
}

void tst_ickHTTP::bodyOverLimit_data()
{
    // With a length given, Content-Length 20000 is over the limit before any body byte arrives;
    // without one the body runs until the close, so only counting bytes as they come in can catch
    // it.
    QTest::addColumn<bool>("declared");
    QTest::newRow("length given") << true;
    QTest::newRow("length not given") << false;
}

void tst_ickHTTP::bodyOverLimit()
{
    QFETCH(bool, declared);
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeHttpServer::Answer big;
    big.head = declared ? "HTTP/1.1 200 OK\r\nContent-Length: 20000\r\n\r\n"
                        : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    // 20 pieces of 1000 bytes, 20000 in all; with the limit at 3000 the running total passes it at
    // the fourth piece, 4000 bytes.
    for (int i = 0; i < 20; ++i)
        big.pieces << pageBody(1000);
    // Far enough apart that a loaded machine still stops within a few pieces.
    big.gapMs = 60;
    server.setDefaultAnswer(big);
    ickHTTP http;
    http.setBodyLimit(3000);
    const Outcome o = fetch(http, server.url("/stats"));
    verifyFailure(o, QStringLiteral("The page is larger than 3000 bytes"));
    // Whatever was delivered before the stop stays within the limit.
    QVERIFY(o.text.size() <= 3000);
    // Stopped as soon as the limit was passed, not after the whole body.
    QTest::qWait(100);
    // After the wait, fewer than 10 of the 20 pieces sent shows the connection was dropped soon
    // after the limit, not left to run.
    QVERIFY2(server.piecesSent() < 10, QByteArray::number(server.piecesSent()).constData());
    // With the length declared the size is known up front, so not a byte of the page is delivered.
    if (declared)
        QVERIFY(o.text.isEmpty());
}

void tst_ickHTTP::stopDuringRetrieve()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setSilent(true);
    ickHTTP http;
    // The Stop runs inside the event loop that the blocking Retrieve is spinning, 200 ms into a
    // silent wait.
    QTimer::singleShot(200, &http, [&http] { http.setAction(ickHTTP::Stop); });
    const Outcome o = fetch(http, server.url("/stats"));
    verifyFailure(o, QStringLiteral("Stopped"));
    QVERIFY2(o.ms < 5000, QByteArray::number(o.ms).constData());
    // Stop makes Retrieve throw Stopped and leaves the component idle.
    QVERIFY(!http.isBusy());
    // Stopping with nothing running does nothing.
    http.setAction(ickHTTP::Stop);
}

void tst_ickHTTP::stopFromEvent_data()
{
    QTest::addColumn<bool>("fromStatus");
    QTest::newRow("status event") << true;
    QTest::newRow("data event") << false;
}

void tst_ickHTTP::stopFromEvent()
{
    QFETCH(bool, fromStatus);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setDefaultAnswer(
        FakeHttpServer::ok({pageBody(500), pageBody(500), pageBody(500)}, "text/html", 100));
    ickHTTP http;
    // The first status comes before any data, so stopping there gives no data events; stopping in
    // the first data handler lets that one event through and no more, with the next piece still
    // 100 ms away.
    if (fromStatus)
        connect(&http, &ickHTTP::status, &http, [&http] { http.setAction(ickHTTP::Stop); });
    else
        connect(&http, &ickHTTP::data, &http, [&http] { http.setAction(ickHTTP::Stop); });
    const Outcome o = fetch(http, server.url("/stats"));
    verifyFailure(o, QStringLiteral("Stopped"));
    QCOMPARE(o.pieces.size(), fromStatus ? 0 : 1);
}

void tst_ickHTTP::secondRetrieveThrows()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setDefaultAnswer(FakeHttpServer::ok({pageBody(500), pageBody(500)}, "text/html", 50));
    ickHTTP http;
    QString nested;
    // Only the first data event tries a nested Retrieve; nested is set either way, so later events
    // skip it.
    connect(&http, &ickHTTP::data, &http, [&] {
        if (!nested.isEmpty())
            return;
        try {
            http.setAction(ickHTTP::Retrieve);
            nested = QStringLiteral("no failure");
        } catch (const HttpError& e) {
            nested = e.description();
        }
    });
    const Outcome o = fetch(http, server.url("/stats"));
    // The nested call is refused while the outer retrieve carries on to the full 1000 bytes over a
    // single request.
    QCOMPARE(nested, QStringLiteral("A retrieve is already running"));
    QVERIFY2(!o.failed, qPrintable(o.error));
    QCOMPARE(o.text.size(), 1000);
    QCOMPARE(server.requests().size(), 1);
}

void tst_ickHTTP::destroyedDuringRetrieve_data()
{
    QTest::addColumn<bool>("fromStatus");
    QTest::newRow("status event") << true;
    QTest::newRow("later") << false;
}

void tst_ickHTTP::destroyedDuringRetrieve()
{
    QFETCH(bool, fromStatus);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setSilent(true);
    // Created on the heap so a handler can delete it while its own setAction is still running; no
    // login is set, as the silent server never gets to check one.
    auto* http = new ickHTTP;
    http->setAddress(server.url("/stats"));
    // Deleted either inside its first status signal or 100 ms into the silent wait; in both cases
    // Retrieve must end by throwing Stopped instead of returning.
    if (fromStatus)
        connect(http, &ickHTTP::status, this, [http] { delete http; });
    else
        QTimer::singleShot(100, this, [http] { delete http; });
    try {
        http->setAction(ickHTTP::Retrieve);
        QFAIL("the retrieve went on without its component");
    } catch (const HttpError& e) {
        QCOMPARE(e.description(), QStringLiteral("Stopped"));
    }
}

void tst_ickHTTP::sameOriginRedirectFollowed()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeHttpServer::Answer moved;
    // A relative Location on the same server is resolved against the request address and followed,
    // giving two requests in all.
    moved.head = "HTTP/1.1 301 Moved\r\nLocation: /stats/\r\nContent-Length: 0\r\n\r\n";
    server.setAnswer("/stats", moved);
    server.setAnswer("/stats/", FakeHttpServer::ok({"the page"}));
    ickHTTP http;
    const Outcome o = fetch(http, server.url("/stats"));
    QVERIFY2(!o.failed, qPrintable(o.error));
    QCOMPARE(o.text, QStringLiteral("the page"));
    QCOMPARE(server.requests().size(), 2);
}

void tst_ickHTTP::redirectChain_data()
{
    // Five redirects in a row are followed and a sixth is an error, as is a two-step loop; a chain
    // ending on a 404 reports that status instead.
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<QString>("error");
    QTest::newRow("1 hop") << 1 << false << QString();
    QTest::newRow("3 hops") << 3 << false << QString();
    QTest::newRow("5 hops") << 5 << false << QString();
    QTest::newRow("6 hops") << 6 << false << QStringLiteral("Too many redirects");
    QTest::newRow("loop") << 2 << true << QStringLiteral("Too many redirects");
    QTest::newRow("ends at a missing page")
        << 2 << false << QStringLiteral("The server replied 404");
}

void tst_ickHTTP::redirectChain()
{
    QFETCH(int, hops);
    QFETCH(bool, loop);
    QFETCH(QString, error);
    const bool missing = error.contains(QLatin1String("404"));
    // /c/1 -> /c/2 -> ... -> /c/<hops+1>, the page behind the login; a loop points back to /c/1.
    NginxServer nginx;
    // With hops 3: /c/1 goes to /c/2, /c/2 to /c/3, /c/3 to /c/4, and the page sits at /c/4. In
    // the loop row /c/2 points back to /c/1, so /c/3 is never requested.
    for (int i = 1; i <= hops; ++i)
        nginx.addRedirect(QStringLiteral("/c/%1").arg(i),
                          QStringLiteral("/c/%1").arg(loop && i == hops ? 1 : i + 1));
    const QString last = QStringLiteral("/c/%1").arg(hops + 1);
    if (missing)
        nginx.addStatus(last, 404);
    else
        nginx.addPage(last, "the page", Login, Secret);
    TARVO_START_NGINX(nginx);
    ickHTTP http;
    const Outcome o = fetch(http, nginx.url("/c/1"));
    if (error.isEmpty()) {
        QVERIFY2(!o.failed, qPrintable(o.error));
        QCOMPARE(o.text, QStringLiteral("the page"));
        // Eight is the byte count of "the page".
        QCOMPARE(o.counts.last(), 8);
        // QTRY_COMPARE polls the count for a while instead of reading it once.
        QTRY_COMPARE(nginx.requestCount(last), 1);
    } else {
        verifyFailure(o, error);
        QVERIFY(o.text.isEmpty());
        // A chain that is too long or loops must never request the page at its end; in the 404 row
        // that page was requested and answered with the error.
        if (!missing)
            QCOMPARE(nginx.requestCount(last), 0);
    }
}

void tst_ickHTTP::foreignRedirectRefused()
{
    FakeHttpServer other;
    QVERIFY(other.listen());
    other.setDefaultAnswer(FakeHttpServer::ok({"elsewhere"}));
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeHttpServer::Answer moved;
    // The Location is the other server's absolute address, which differs in port.
    moved.head = "HTTP/1.1 302 Found\r\nLocation: " + other.url("/x").toLatin1() +
                 "\r\nContent-Length: 0\r\n\r\n";
    server.setDefaultAnswer(moved);
    ickHTTP http;
    verifyFailure(fetch(http, server.url("/stats")),
                  QStringLiteral("Redirected to another server"));
    // The short wait would give a stray request time to reach the other server before checking
    // that it has none.
    QTest::qWait(50);
    QVERIFY(other.requests().isEmpty());
}

void tst_ickHTTP::otherHostSamePortRedirectRefused()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setAnswer("/x", FakeHttpServer::ok({"elsewhere"}));
    FakeHttpServer::Answer moved;
    // The same port on another name: another server as far as the login is concerned.
    moved.head = QStringLiteral("HTTP/1.1 302 Found\r\nLocation: http://localhost:%1/x\r\n"
                                "Content-Length: 0\r\n\r\n")
                     .arg(QUrl(server.url("/")).port())
                     .toLatin1();
    server.setAnswer("/stats", moved);
    ickHTTP http;
    verifyFailure(fetch(http, server.url("/stats")),
                  QStringLiteral("Redirected to another server"));
    QTest::qWait(50);
    // Only the /stats request: /x, served by this very server, is not fetched under the name
    // localhost.
    QCOMPARE(server.requests().size(), 1);
}

void tst_ickHTTP::invalidAddress_data()
{
    QTest::addColumn<QString>("address");
    // Empty, schemes other than http, and http without a host all fail with the same message.
    QTest::newRow("empty") << QString();
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/stats");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("no host") << QStringLiteral("http:///stats");
}

void tst_ickHTTP::invalidAddress()
{
    QFETCH(QString, address);
    ickHTTP http;
    verifyFailure(fetch(http, address), QStringLiteral("Invalid address"));
}

void tst_ickHTTP::credentialsInAddressNotShown()
{
    // A free port closed again, as in refusedConnection, so the fetch fails and verifyFailure can
    // search its texts for the login and password that were written into the address.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    ickHTTP http;
    // A login typed into the address is neither sent nor shown.
    verifyFailure(
        fetch(http, QStringLiteral("http://%1:%2@127.0.0.1:%3/stats").arg(Login, Secret).arg(port)),
        QStringLiteral("Connection refused"));
    QCOMPARE(ickHTTP::requestUrl(QStringLiteral("http://%1:%2@host/x").arg(Login, Secret)),
             QUrl(QStringLiteral("http://host/x")));
    QCOMPARE(ickHTTP::requestUrl(QStringLiteral("host:8081/x")),
             QUrl(QStringLiteral("http://host:8081/x")));
}

void tst_ickHTTP::selfSignedCertificateFails()
{
    NginxServer nginx;
    nginx.addPage("/stats/site1", "secret page", Login, Secret);
    // The server's certificate is self-signed, so the secure connection fails.
    nginx.enableTls();
    TARVO_START_NGINX(nginx);
    ickHTTP http;
    const Outcome o = fetch(http, nginx.tlsUrl("/stats/site1"));
    verifyFailure(o, QStringLiteral("Secure connection to 127.0.0.1 failed"));
    QVERIFY(o.text.isEmpty());
    // Zero requests: the failure comes before the request is sent.
    QCOMPARE(nginx.requestCount("/stats/site1"), 0);
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_ickHTTP)
#include "tst_ickHTTP.moc"
