// The PX4 Log Transfer page by the operator's hand, against a scripted PX4 vehicle over UDP: the flight
// rating picked from its list is the one the upload form sends to a log service on 127.0.0.1, the page
// says whether an upload it started went through, and it says that an upload needs an email address.

#include "AppSettings.h"
#include "FlyViewTestSupport.h"
#include "MAVLinkLogFiles.h"
#include "MAVLinkLogManager.h"

#include <QtCore/QRegularExpression>

using FlyViewTest::VehicleConnection;

namespace {

// Keeps each POST's body whole and answers with the status set (200 unless told otherwise).
class FormServer : public QObject
{
public:
    // Port 0 lets the system choose a free port, which url() reads back. Nothing here reports a
    // failed listen, so initTestCase checks isListening() before the address is used.
    FormServer()
    {
        // One signal can stand for several waiting connections, so the loop takes them until
        // nextPendingConnection() returns null.
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // A socket starts as the server's child. From here this object owns it, and it
                // lives until the FormServer is destroyed.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
            }
        });
        server.listen(QHostAddress::LocalHost, 0);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/upload").arg(server.serverPort()); }

    // The text of the form field, or a null array when the body has none.
    static QByteArray field(const QByteArray& body, const QByteArray& name)
    {
        // The closing quote is part of the marker, so asking for "rating" does not match a longer
        // name that begins the same way.
        const QByteArray marker = "form-data; name=\"" + name + "\"";
        const qsizetype at = body.indexOf(marker);
        if (at < 0) {
            return QByteArray();
        }
        // The blank line after the part's headers comes right before the value, and the next
        // boundary, a line starting with two dashes, ends it.
        const qsizetype start = body.indexOf("\r\n\r\n", at);
        const qsizetype end = body.indexOf("\r\n--", start);
        // With the blank line's CRLFCRLF at 100 and the value "good", the boundary's CRLF is found
        // at 108, so four bytes are taken from 104. A value that itself held CRLF and two dashes
        // would be cut there.
        return start < 0 || end < 0 ? QByteArray() : body.mid(start + 4, end - start - 4);
    }

    QList<QByteArray> bodies;
    QTcpServer server;
    int status = 200;

private:
    // Runs on every readyRead, since a request may arrive in pieces. It returns without an answer
    // until the headers and the full body are in the buffer, and then answers once and closes.
    void _read(QTcpSocket* socket)
    {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        // Header names are case-insensitive in HTTP, hence the (?i). Only the text before the
        // blank line is searched, so a log's contents cannot match.
        const QRegularExpressionMatch length = QRegularExpression(QStringLiteral("(?i)content-length:\\s*(\\d+)"))
                                                   .match(QString::fromLatin1(buffer.left(end)));
        // If the headers end at 200 and announce 50 bytes, the buffer must hold 254: the headers,
        // the four bytes of the blank line and the body. A request without Content-Length gets no
        // answer.
        if (!length.hasMatch() || buffer.size() - end - 4 < length.captured(1).toLongLong()) {
            return;
        }
        // The body is copied out first, because buffer refers to the hash entry that the next line
        // removes.
        bodies.append(buffer.mid(end + 4));
        _buffers.remove(socket);
        socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status)
            + " Answer\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        // Closes only after the answer still waiting to be written has gone out.
        socket->disconnectFromHost();
    }

    // Requests still incomplete, one entry per socket, so that connections open at the same time
    // do not mix their bytes.
    QHash<QTcpSocket*, QByteArray> _buffers;
};

} // namespace

// All tests share one window, vehicle, log and form server. A test that changes the server's
// status or the email address therefore puts it back at its end for those that follow.
class tst_LogUploadView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { failOnUnexpectedWarnings(); }
    void flightRatingSentAsPicked_data();
    void flightRatingSentAsPicked();
    void uploadOutcomeShown_data();
    void uploadOutcomeShown();
    void uploadNeedsEmail();

private:
    void click(QQuickItem* target) const;
    // Scrolls the page with the mouse wheel until the item lies inside the window.
    void scrollTo(QQuickItem* target) const;

    FlyViewTest::App _app;
    std::unique_ptr<VehicleConnection> _connection;
    Vehicle* _vehicle = nullptr;
    // Made once the application (and its event dispatcher) exists.
    std::unique_ptr<FormServer> _server;
};

// The order matters: the log file is written before the vehicle connects so that the manager lists
// it, and the form server listens before its URL is handed to the manager.
void tst_LogUploadView::initTestCase()
{
    QVERIFY(_app.boot());
    _app.window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(_app.window));
    // A log on disk from an earlier flight, listed when the vehicle comes.
    const QString logDirectory = SettingsManager::instance()->appSettings()->logSavePath();
    QVERIFY(QDir().mkpath(logDirectory));
    QFile log(QDir(logDirectory).filePath(QStringLiteral("001-earlier.ulg")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(QByteArray("ULog\x01\x12\x35\x01", 8) + QByteArray(8, '\x00'));
    log.close();

    _server = std::make_unique<FormServer>();
    QVERIFY(_server->server.isListening());
    _connection = std::make_unique<VehicleConnection>();
    _vehicle = _connection->connect(QStringLiteral("Log upload link"));
    QVERIFY(_vehicle);
    MAVLinkLogManager* const manager = _vehicle->mavlinkLogManager();
    QVERIFY(manager);
    // The tests take the log with get(0), which relies on this being the only one.
    QCOMPARE(manager->logFiles()->count(), 1);
    manager->setEmailAddress(QStringLiteral("pilot@example.org"));
    manager->setUploadURL(_server->url());
    // A function written in QML takes its arguments as QVariant, so the page name has to be
    // wrapped for the call to be found.
    QVERIFY(QMetaObject::invokeMethod(
        _app.window, "showSettingsTool", Q_ARG(QVariant, QStringLiteral("PX4 Log Transfer"))));
}

// Takes things down in the reverse order of initTestCase, so the connection and the server's
// sockets go while the application still exists.
void tst_LogUploadView::cleanupTestCase()
{
    _connection.reset();
    _server.reset();
    _app.shutDown();
}

void tst_LogUploadView::click(QQuickItem* target) const
{
    QVERIFY(target);
    QVERIFY(target->isVisible());
    // Mouse events need window coordinates. An item of 100 by 40 whose corner lies at (300, 200)
    // is clicked at (350, 220).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_LogUploadView::scrollTo(QQuickItem* target) const
{
    QVERIFY(target);
    // Each turn measures the item again after one wheel notch. The limit of 40 turns an item that
    // cannot be reached into a failure instead of an endless loop.
    for (int turn = 0; turn < 40; turn++) {
        const QRectF shown = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        if (shown.bottom() <= _app.window->height() && shown.top() >= 0) {
            return;
        }
        // The wheel turns over the item's own column at half the window's height, so the event
        // goes to whatever scrolls there, even while the item is outside the window.
        const QPointF at(shown.center().x(), _app.window->height() / 2.0);
        // 120 is one notch, and a negative value moves down the page. In a window 800 high, an
        // item ending at 940 gives -120, and one starting at -50 gives 120.
        const QPoint step(0, shown.bottom() > _app.window->height() ? -120 : 120);
        QWheelEvent wheel(
            at, _app.window->mapToGlobal(at), QPoint(), step, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(_app.window, &wheel);
        FlyViewTest::settle(_app.window, 1, 100);
    }
    QFAIL("the item never came into view");
}

void tst_LogUploadView::flightRatingSentAsPicked_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("rating");

    QTest::newRow("pilot error") << QStringLiteral("Crashed (Pilot Error)") << QByteArray("crash_pilot");
    QTest::newRow("software or hardware")
        << QStringLiteral("Crashed (Software or Hardware issue)") << QByteArray("crash_sw_hw");
    QTest::newRow("unsatisfactory") << QStringLiteral("Unsatisfactory") << QByteArray("unsatisfactory");
    QTest::newRow("good") << QStringLiteral("Good") << QByteArray("good");
    QTest::newRow("great") << QStringLiteral("Great") << QByteArray("great");
    QTest::newRow("not set") << QStringLiteral("Please Select") << QByteArray("notset");
}

// Picks the rating with the mouse as an operator would, then starts the upload through the manager
// directly. The button's own path is covered by uploadOutcomeShown.
void tst_LogUploadView::flightRatingSentAsPicked()
{
    QFETCH(QString, label);
    QFETCH(QByteArray, rating);

    QTRY_VERIFY(FlyViewTest::findItem(_app.window, QStringLiteral("flightRatingCombo")));
    auto* const combo = FlyViewTest::findItem(_app.window, QStringLiteral("flightRatingCombo"));
    QTRY_VERIFY(combo->isVisible());
    FlyViewTest::settle(_app.window);
    click(combo);
    auto* const popup = combo->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    auto* const list = popup->property("contentItem").value<QQuickItem*>();
    QVERIFY(list);
    int index = -1;
    // find() gives -1 when no entry has exactly this text, so a reworded label fails at the next
    // check.
    QVERIFY(QMetaObject::invokeMethod(combo, "find", Q_RETURN_ARG(int, index), Q_ARG(QString, label)));
    QVERIFY2(index >= 0, qPrintable(label));
    QQuickItem* entry = nullptr;
    // A list view creates its entries as needed, and itemAtIndex() gives null until this one
    // exists. An entry without width is not laid out yet and could not be clicked.
    QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index))
        && entry && entry->width() > 0);
    QCOMPARE(entry->property("contentItem").value<QObject*>()->property("text").toString(), label);
    FlyViewTest::settle(_app.window);
    click(entry);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(combo->property("displayText").toString(), label);

    // The log is sent with the rating picked.
    MAVLinkLogManager* const manager = _vehicle->mavlinkLogManager();
    auto* const log = qobject_cast<MAVLinkLogFiles*>(manager->logFiles()->get(0));
    QVERIFY(log);
    // An earlier row leaves the log marked as uploaded, so the mark is cleared to send the same
    // log again.
    log->setUploaded(false);
    log->setSelected(true);
    // The spy is set up before the upload starts, so that the signal cannot be missed.
    QSignalSpy succeeded(manager, &MAVLinkLogManager::succeed);
    const qsizetype before = _server->bodies.count();
    manager->uploadLog();
    QVERIFY(succeeded.wait(5000));
    // Bodies pile up over the rows, so the count is compared with the one taken before. One more
    // means exactly one POST, and last() is this row's.
    QCOMPARE(_server->bodies.count(), before + 1);
    QCOMPARE(FormServer::field(_server->bodies.last(), "rating"), rating);
}

void tst_LogUploadView::uploadOutcomeShown_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("uploaded");

    QTest::newRow("accepted") << 200 << QStringLiteral("Log uploaded.") << true;
    QTest::newRow("refused") << 500
                             << QStringLiteral(
                                    "The upload failed. The log stays on this computer and can be uploaded again.")
                             << false;
}

void tst_LogUploadView::uploadOutcomeShown()
{
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(bool, uploaded);

    MAVLinkLogManager* const manager = _vehicle->mavlinkLogManager();
    auto* const log = qobject_cast<MAVLinkLogFiles*>(manager->logFiles()->get(0));
    QVERIFY(log);
    log->setUploaded(false);
    _server->status = status;
    if (status != 200) {
        // The refused upload logs a warning that init() would otherwise turn into a failure.
        // ignoreMessage also fails the test if the warning does not come. The pattern names 500,
        // so a row with another error status needs its own.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Log Upload Error: 500 status: ")));
    }
    auto* const select = FlyViewTest::findItem(_app.window, QStringLiteral("logSelect_001-earlier"));
    auto* const upload = FlyViewTest::findItem(_app.window, QStringLiteral("uploadSelected"));
    QVERIFY(select && upload);
    scrollTo(upload);
    // Scrolling to the button first and the checkbox second moves the page no further than needed.
    // Both clicks below rely on the two being in the window together.
    scrollTo(select);
    // A click toggles the box, so it has to start unchecked for the click to select the log.
    QVERIFY(!select->property("checked").toBool());
    click(select);
    QTRY_VERIFY(log->selected());
    QTRY_VERIFY(upload->isEnabled());
    click(upload);

    auto* const outcome = FlyViewTest::findItem(_app.window, QStringLiteral("uploadStatus"));
    QVERIFY(outcome);
    QTRY_VERIFY_WITH_TIMEOUT(outcome->isVisible(), 5000);
    QCOMPARE(outcome->property("text").toString(), said);
    QCOMPARE(log->uploaded(), uploaded);
    // The selection is cleared whichever way the upload ends; only the uploaded mark differs
    // between the rows.
    QVERIFY(!log->selected());
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("log-upload-") + QTest::currentDataTag()));
    _server->status = 200;
}

void tst_LogUploadView::uploadNeedsEmail()
{
    MAVLinkLogManager* const manager = _vehicle->mavlinkLogManager();
    // Kept so that the same address can be typed back and compared at the end.
    const QString email = manager->emailAddress();
    auto* const field = FlyViewTest::findItem(_app.window, QStringLiteral("logField_emailAddress"));
    auto* const upload = FlyViewTest::findItem(_app.window, QStringLiteral("uploadSelected"));
    auto* const hint = FlyViewTest::findItem(_app.window, QStringLiteral("uploadNeedsEmail"));
    QVERIFY(field && upload && hint);
    QTRY_VERIFY(upload->isEnabled());
    QVERIFY(!hint->isVisible());

    // The operator empties the address.
    scrollTo(field);
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(_app.window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(_app.window, Qt::Key_Delete);
    // Return finishes the edit, and the manager's address is checked only after it.
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(manager->emailAddress(), QString());
    QTRY_VERIFY(hint->isVisible());
    QVERIFY(!upload->isEnabled());
    scrollTo(hint);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("log-upload-needs-email")));

    // And types it again.
    scrollTo(field);
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // keyClick takes one plain character at a time, so the address must consist of Latin-1
    // characters.
    for (const QChar character : email) {
        QTest::keyClick(_app.window, character.toLatin1());
    }
    QTest::keyClick(_app.window, Qt::Key_Return);
    QTRY_COMPARE(manager->emailAddress(), email);
    QTRY_VERIFY(!hint->isVisible());
    QVERIFY(upload->isEnabled());
}

QTEST_APPLESS_MAIN(tst_LogUploadView)
#include "tst_LogUploadView.moc"
