#include "folder_helpers.h"
#include "preview/cache_claim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Two copies of the program in one user's folders: each holds its own
// preview folder, and what a copy that died left is cleared by the next.
class TestCacheClaim : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> parent;

    QString Parent() const { return parent->path() + u'/'; }
    QString Path(const QString& name) const { return Parent() + name; }
    static QString Own() { return QStringLiteral("pa1x-%1").arg(QCoreApplication::applicationPid()); }

    // A private folder as a copy leaves it: files, dragged files and its lock.
    void Leave(const QString& name) const
    {
        QVERIFY(QDir().mkpath(Path(name + "/drag")));
        WriteFile(Path(name + "/0_0.wav"));
        WriteFile(Path(name + "/drag/Piano.wav"));
        WriteFile(Path(name + ".lock"), "");
    }

private slots:
    void init() { parent = std::make_unique<QTemporaryDir>(); }
    void cleanup() { parent.reset(); }

    void secondClaimGetsAPrivateFolder()
    {
        auto first = std::make_unique<CacheClaim>(Parent(), SystemFiles());
        QCOMPARE(first->Folder(), Path("pa1x/"));
        QVERIFY(!first->Private());
        QVERIFY(QDir().mkpath(Path("pa1x")));
        WriteFile(Path("pa1x/0_0.wav"));
        {
            const CacheClaim second(Parent(), SystemFiles());
            QCOMPARE(second.Folder(), Path(Own() + "/"));
            QVERIFY(second.Private());
            Leave(Own());
        }
        // The second copy's folder and lock went with it, the first's files stay.
        QCOMPARE(Entries(Parent()), (QStringList{"pa1x", "pa1x.lock"}));
        QCOMPARE(Entries(Path("pa1x")), QStringList{"0_0.wav"});
        // Once the first copy ends, the next one takes the shared folder.
        first.reset();
        const CacheClaim next(Parent(), SystemFiles());
        QCOMPARE(next.Folder(), Path("pa1x/"));
    }

    // A private folder whose lock nobody holds is what a copy that died
    // left; one whose lock is held belongs to a copy still running.
    void abandonedFoldersAreRemoved()
    {
        Leave("pa1x-999991");
        Leave("pa1x-999992");
        QVERIFY(QDir().mkpath(Path("pa1x-999993")));  // its lock file is gone too
        Leave("pa1x-999994");
        const int held = ::open(QFile::encodeName(Path("pa1x-999994.lock")).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        // Neither a link at a private name nor a name of another kind is followed or taken.
        QTemporaryDir outside;
        WriteFile(outside.path() + "/keep.wav");
        QVERIFY(QFile::link(outside.path(), Path("pa1x-999995")));
        WriteFile(Path("pa1x-notes.txt"));

        const CacheClaim claim(Parent(), SystemFiles());
        QCOMPARE(claim.Folder(), Path("pa1x/"));
        QCOMPARE(Entries(Parent()), (QStringList{"pa1x-999994", "pa1x-999994.lock", "pa1x-notes.txt", "pa1x.lock"}));
        QCOMPARE(Entries(Path("pa1x-999994")), (QStringList{"0_0.wav", "drag"}));
        QCOMPARE(Entries(outside.path()), QStringList{"keep.wav"});
        ::close(held);
    }

    // The cache folder on disk may not be there yet: it is made, private.
    void missingParentIsMade()
    {
        const QString deeper = Parent() + "cache/Veltrane/";
        const CacheClaim claim(deeper, SystemFiles());
        QCOMPARE(claim.Folder(), deeper + "pa1x/");
        QVERIFY(QFile::exists(deeper + "pa1x.lock"));
        QCOMPARE(QFileInfo(deeper).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const CacheClaim none{QString(), SystemFiles()};
        QCOMPARE(none.Folder(), QString());
    }
};

QTEST_GUILESS_MAIN(TestCacheClaim)
#include "test_cache_claim.moc"
