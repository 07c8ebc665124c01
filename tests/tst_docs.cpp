#include <functional>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The README and the pages under docs/ point at each other and at the sources: a page moved, a
// file renamed or a link mistyped leaves a newcomer at a dead end.
class TestDocs : public QObject
{
    Q_OBJECT

private slots:
    void namesLeadSomewhere_data();
    void namesLeadSomewhere();
    void everyPageLinked_data();
    void everyPageLinked();
    void windowWordsInOneTable_data();
    void windowWordsInOneTable();
    void noIncludeCircles();
};

namespace {

const QDir Source(QStringLiteral(TRELVIX_SOURCE_DIR));

QStringList Documents()
{
    QStringList documents{QStringLiteral("README.md")};
    for (const QString& page : QDir(Source.filePath(QStringLiteral("docs")))
                                   .entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        documents << QStringLiteral("docs/") + page;
    return documents;
}

QString Read(const QString& document)
{
    QFile file(Source.filePath(document));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A path of the tree as the pages name it: under one of its folders, with or without the ending
// (`ui/termination` stands for termination.h and its _posix and _windows files).
bool InTheTree(const QString& path)
{
    if (QFileInfo::exists(Source.filePath(path)))
        return true;
    const QFileInfo named(Source.filePath(path));
    const QStringList near = named.dir().entryList(
        {named.fileName() + QStringLiteral(".*"), named.fileName() + QStringLiteral("_*")},
        QDir::Files);
    return !near.isEmpty();
}

} // namespace

void TestDocs::namesLeadSomewhere_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("link");
    static const QRegularExpression link(QStringLiteral(R"(\]\(([^)\s#]+)(#[^)]*)?\))"));
    // A code span that starts with a folder of the tree names a file of it; build output,
    // installed paths and home folders do not.
    static const QRegularExpression path(
        QStringLiteral("`((?:generator|output|messages|ui|cli|app|platform|tests|bench|docs|data|"
                       "scripts|cmake|\\.ci)/[A-Za-z0-9_./-]+)`"));
    for (const QString& document : Documents()) {
        const QString text = Read(document);
        QVERIFY2(!text.isEmpty(), qPrintable(document));
        const QString folder = QFileInfo(document).path();
        for (const QRegularExpressionMatch& match : link.globalMatch(text)) {
            const QString target = match.captured(1);
            if (target.contains(QLatin1String("://")) ||
                target.startsWith(QLatin1String("mailto:")))
                continue;
            const QString resolved = QDir::cleanPath(folder + u'/' + target);
            QTest::addRow("%s links %s", qPrintable(document), qPrintable(target))
                << resolved << true;
        }
        for (const QRegularExpressionMatch& match : path.globalMatch(text))
            QTest::addRow("%s names %s", qPrintable(document), qPrintable(match.captured(1)))
                << match.captured(1) << false;
    }
}

void TestDocs::namesLeadSomewhere()
{
    QFETCH(QString, target);
    QFETCH(bool, link);
    QVERIFY2(link ? QFileInfo::exists(Source.filePath(target)) : InTheTree(target),
             qPrintable(target));
}

void TestDocs::everyPageLinked_data()
{
    QTest::addColumn<QString>("page");
    for (const QString& document : Documents())
        if (document != QLatin1String("README.md"))
            QTest::addRow("%s", qPrintable(document)) << document;
}

void TestDocs::everyPageLinked()
{
    // Depth lives in docs/, reached from the README: a page no one links is never read.
    QFETCH(QString, page);
    QVERIFY2(Read(QStringLiteral("README.md")).contains(u'(' + page + u')'), qPrintable(page));
}

void TestDocs::windowWordsInOneTable_data()
{
    QTest::addColumn<QString>("source");
    for (const char* folder : {"app", "ui", "ui/text", "ui/widgets"})
        for (const QString& file : QDir(Source.filePath(QString::fromLatin1(folder)))
                                       .entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                                                  QDir::Files, QDir::Name))
            QTest::addRow("%s/%s", folder, qPrintable(file))
                << QString::fromLatin1(folder) + u'/' + file;
}

void TestDocs::windowWordsInOneTable()
{
    // What the windows say is read and translated in messages/ (and in the forms' .ui files): a
    // Russian word in the windows' code is one a reviewer or a translator would miss.
    QFETCH(QString, source);
    static const QRegularExpression comment(QStringLiteral(R"(//.*$)"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression cyrillic(QStringLiteral(R"(\p{Cyrillic}+)"));
    const QString code = Read(source).remove(comment);
    const QRegularExpressionMatch word = cyrillic.match(code);
    QVERIFY2(!word.hasMatch(), qPrintable(word.captured()));
}

namespace {

// A file and its header are one part (x.h, x.cpp and its x_posix.cpp and x_windows.cpp): what
// one part needs of another it includes, and two parts that include each other have no owner.
QString PartOf(const QString& path)
{
    static const QRegularExpression system(QStringLiteral("_(posix|windows)$"));
    const QFileInfo file(path);
    return file.path() + u'/' + file.completeBaseName().remove(system);
}

} // namespace

void TestDocs::noIncludeCircles()
{
    static const QStringList product = {"app",    "cli",      "generator", "messages",
                                        "output", "platform", "ui"};
    QHash<QString, QStringList> headers; // a header's name, to the parts of that name
    QStringList files;
    for (const QString& folder : product) {
        QDirIterator it(Source.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = Source.relativeFilePath(it.next());
            files << path;
            if (path.endsWith(QLatin1String(".h")))
                headers[QFileInfo(path).fileName()] << PartOf(path);
        }
    }
    QVERIFY(files.size() > 50);
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QHash<QString, QSet<QString>> needs;
    for (const QString& path : files) {
        const QString part = PartOf(path);
        for (const QRegularExpressionMatch& match : include.globalMatch(Read(path)))
            for (const QString& other : headers.value(QFileInfo(match.captured(1)).fileName()))
                if (other != part)
                    needs[part].insert(other);
    }
    // A walk from every part; a part met again on the path closes a circle.
    QHash<QString, int> state; // 1 on the path, 2 done
    QStringList path;
    QString circle;
    const std::function<void(const QString&)> visit = [&](const QString& part) {
        state[part] = 1;
        path << part;
        for (const QString& next : needs.value(part)) {
            if (!circle.isEmpty())
                break;
            if (state.value(next) == 1)
                circle = (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
            else if (state.value(next) == 0)
                visit(next);
        }
        path.removeLast();
        state[part] = 2;
    };
    for (const QString& path : files)
        if (circle.isEmpty() && state.value(PartOf(path)) == 0)
            visit(PartOf(path));
    QVERIFY2(circle.isEmpty(), qPrintable(circle));
}

QTEST_GUILESS_MAIN(TestDocs)
#include "tst_docs.moc"
