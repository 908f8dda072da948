// Profile files for a test in a temporary folder of its own.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

// text in a UTF-16 codec, which writes the byte-order mark itself.
inline QByteArray utf16(const QString& text, const char* codec)
{
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

class EqpFiles
{
public:
    // A new file holding bytes.
    QString file(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("p%1.eqp").arg(++files));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The path of a file or folder of that name in the folder.
    QString path(const QString& name) const { return dir.filePath(name); }
    QString folder() const { return dir.path(); }

    // A file of a single line of 300 MB: a megabyte of text, the rest a hole the file system fills
    // with zeros.
    static void writeHugeLine(const QString& path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(1 << 20, 'a')), qint64(1 << 20));
        QVERIFY(f.resize(300ll << 20));
    }

private:
    QTemporaryDir dir;
    int files = 0;
};
