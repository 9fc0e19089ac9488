#include "domain/identity.h"
#include "tests/testmain.h"

#include <QTest>

using namespace vorna;

namespace {

// What a refused (nullopt) value reads as in the tables below.
const QString refused = QStringLiteral("(refused)");

QString orRefused(const std::optional<QString> &value)
{
    return value.value_or(refused);
}

} // namespace

class IdentityTest : public QObject {
    Q_OBJECT

private slots:
    void normalizeNationalId_data();
    void normalizeNationalId();
    void nationalIdLengthLimitCountsBeforeTrimming();

    void normalizeMobile_data();
    void normalizeMobile();
    void formatMobile_data();
    void formatMobile();

    void normalizeBusinessPhone_data();
    void normalizeBusinessPhone();
    void formatBusinessPhone_data();
    void formatBusinessPhone();

    void hasControlChars_data();
    void hasControlChars();

    void initials_data();
    void initials();

    void parseMoney_data();
    void parseMoney();
    void formatCents_data();
    void formatCents();
};

void IdentityTest::normalizeNationalId_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("canonical") << "8-123-4567" << "8-123-4567";
    QTest::newRow("blanks around") << "  8-123-4567\t " << "8-123-4567";
    QTest::newRow("leading zeros and blanks at hyphens") << "08 - 0123 - 004567" << "8-123-4567";
    QTest::newRow("suffix attached, lower case") << "8av-1-2" << "8AV-1-2";
    QTest::newRow("suffix after a blank") << "8 AV-1-2" << "8AV-1-2";
    QTest::newRow("suffix after a hyphen") << "8-AV-1-2" << "8AV-1-2";
    QTest::newRow("suffix after hyphen and blanks") << "8 - pi - 1 - 2" << "8PI-1-2";
    QTest::newRow("suffix on a zero-padded province") << "08AV-1-2" << "8AV-1-2";
    QTest::newRow("letter prefix PE, lower case") << "pe-12-345" << "PE-12-345";
    QTest::newRow("letter prefix E") << "E-8-123456" << "E-8-123456";
    QTest::newRow("letter prefix N") << "n-1-1" << "N-1-1";
    QTest::newRow("province 13") << "13-1-1" << "13-1-1";
    QTest::newRow("province 10") << "10-1-1" << "10-1-1";
    QTest::newRow("book of zeros") << "8-0000-1" << "8-0-1";
    QTest::newRow("entry of zeros") << "8-1-000000" << "8-1-0";
    QTest::newRow("four-digit book, six-digit entry") << "8-1234-123456" << "8-1234-123456";
    QTest::newRow("no-break spaces around hyphens") << QString::fromUtf16(u"8\u00A0-\u2003123 -\u00A04567") << "8-123-4567";

    QTest::newRow("province 14") << "14-1-1" << refused;
    QTest::newRow("province 0") << "0-1-1" << refused;
    QTest::newRow("zero before a two-digit province") << "010-1-1" << refused;
    QTest::newRow("letter prefix with suffix") << "PE AV-1-2" << refused;
    QTest::newRow("E with suffix") << "EAV-1-2" << refused;
    QTest::newRow("five-digit book") << "8-12345-1" << refused;
    QTest::newRow("seven-digit entry") << "8-1-1234567" << refused;
    QTest::newRow("two hyphens in a row") << "8--123-4567" << refused;
    QTest::newRow("two hyphens before the suffix") << "8--AV-1-2" << refused;
    QTest::newRow("blanks instead of hyphens") << "8 123 4567" << refused;
    QTest::newRow("unknown suffix") << "8XY-1-2" << refused;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf16(u"\u0668-\u0661\u0662\u0663-\u0664\u0665") << refused;
    QTest::newRow("empty") << "" << refused;
    QTest::newRow("only blanks") << "   " << refused;
    QTest::newRow("trailing text") << "8-123-4567 x" << refused;
}

void IdentityTest::normalizeNationalId()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(orRefused(vorna::normalizeNationalId(text)), expected);
}

void IdentityTest::nationalIdLengthLimitCountsBeforeTrimming()
{
    const QString id = QStringLiteral("8-123-4567"); // 10 units
    QCOMPARE(orRefused(vorna::normalizeNationalId(QString(20, u' ') + id)), id);
    QCOMPARE(orRefused(vorna::normalizeNationalId(QString(21, u' ') + id)), refused);
}

void IdentityTest::normalizeMobile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hyphenated") << "6123-4567" << "+50761234567";
    QTest::newRow("international with blanks") << "+507 6123 4567" << "+50761234567";
    QTest::newRow("country code in parentheses") << "(507) 6123-4567" << "+50761234567";
    QTest::newRow("eleven digits with 507") << "50761234567" << "+50761234567";
    QTest::newRow("letters and dots ignored") << "cel. 6123.4567" << "+50761234567";
    QTest::newRow("canonical") << "+50761234567" << "+50761234567";

    QTest::newRow("fixed line") << "2123-4567" << refused;
    QTest::newRow("seven digits") << "612-3456" << refused;
    QTest::newRow("ten digits with 507") << "507 6123 456" << refused;
    QTest::newRow("eleven digits, other country code") << "50861234567" << refused;
    QTest::newRow("twelve digits") << "507612345678" << refused;
    QTest::newRow("507 then a fixed line") << "50721234567" << refused;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf16(u"\u0666\u0661\u0662\u0663\u0664\u0665\u0666\u0667") << refused;
    QTest::newRow("empty") << "" << refused;
}

void IdentityTest::normalizeMobile()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(orRefused(vorna::normalizeMobile(text)), expected);
}

void IdentityTest::formatMobile_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("canonical mobile") << "+50761234567" << "6123-4567";
    QTest::newRow("seven digits unchanged") << "+5076123456" << "+5076123456";
    QTest::newRow("nine digits unchanged") << "+507612345678" << "+507612345678";
    QTest::newRow("no prefix unchanged") << "61234567" << "61234567";
    QTest::newRow("letters unchanged") << "+507abcdefgh" << "+507abcdefgh";
    QTest::newRow("empty unchanged") << "" << "";
}

void IdentityTest::formatMobile()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(vorna::formatMobile(stored), expected);
}

void IdentityTest::normalizeBusinessPhone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fixed line") << "223-4567" << "+5072234567";
    QTest::newRow("fixed line with country code (10 digits)") << "+507 223-4567" << "+5072234567";
    QTest::newRow("ten digits with 507, no plus") << "5072234567" << "+5072234567";
    QTest::newRow("mobile") << "6123-4567" << "+50761234567";
    QTest::newRow("mobile with country code (11 digits)") << "(507) 6123-4567" << "+50761234567";
    QTest::newRow("dots") << "223.4567" << "+5072234567";
    QTest::newRow("seven digits that begin with 507") << "507-1234" << "+5075071234";
    QTest::newRow("eight digits of any kind") << "1234 5678" << "+50712345678";

    QTest::newRow("followed by a word") << "223-4567 casa" << refused;
    QTest::newRow("extension sign") << "223-4567#1" << refused;
    QTest::newRow("five digits") << "12345" << refused;
    QTest::newRow("nine digits") << "123456789" << refused;
    QTest::newRow("ten digits without 507") << "1234567890" << refused;
    QTest::newRow("twelve digits with 507") << "507612345678" << refused;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf16(u"\u0662\u0662\u0663\u0664\u0665\u0666\u0667") << refused;
}

void IdentityTest::normalizeBusinessPhone()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(orRefused(vorna::normalizeBusinessPhone(text)), expected);
}

void IdentityTest::formatBusinessPhone_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fixed line") << true << "+5072234567" << "223-4567";
    QTest::newRow("mobile") << true << "+50761234567" << "6123-4567";
    QTest::newRow("null") << false << "" << "";
    QTest::newRow("empty") << true << "" << "";
    QTest::newRow("digits without prefix") << true << "2234567" << "223-4567";
    QTest::newRow("too few digits unchanged") << true << "+50722345" << "+50722345";
    QTest::newRow("foreign number unchanged") << true << "+1 555 0100" << "+1 555 0100";
}

void IdentityTest::formatBusinessPhone()
{
    QFETCH(bool, present);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(vorna::formatBusinessPhone(present ? std::optional<QString>(stored) : std::nullopt), expected);
}

void IdentityTest::hasControlChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("forbidden");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("plain text") << "Barbería Ñandú" << false << false;
    QTest::newRow("line feed") << "línea\notra" << true << false;
    QTest::newRow("carriage return") << "a\rb" << true << false;
    QTest::newRow("tab") << "a\tb" << true << false;
    QTest::newRow("delete (127)") << "a\x7f" "b" << true << true;
    QTest::newRow("NUL") << QString(QChar(0)) << true << true;
    QTest::newRow("unit separator (31)") << "a\x1f" << true << true;
    QTest::newRow("vertical tab") << "a\vb" << true << true;
    QTest::newRow("C1 control (128 upward never counts)") << QString::fromUtf16(u"a\u0085b") << false << false;
    QTest::newRow("emoji") << QString::fromUtf16(u"corte \U0001F488") << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void IdentityTest::hasControlChars()
{
    QFETCH(QString, text);
    QFETCH(bool, forbidden);
    QFETCH(bool, allowed);
    QCOMPARE(vorna::hasControlChars(text), forbidden);
    QCOMPARE(vorna::hasControlChars(text, LineBreaks::Forbidden), forbidden);
    QCOMPARE(vorna::hasControlChars(text, LineBreaks::Allowed), allowed);
}

void IdentityTest::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("three words with extra blanks") << "  ana   maría  pérez " << "AM";
    QTest::newRow("one word") << "Ñandú" << "Ñ";
    QTest::newRow("accented lower case") << "élida órtiz" << "ÉÓ";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("tabs and line breaks separate words") << "luis\t\nramos" << "LR";
    QTest::newRow("no-break space separates words") << QString::fromUtf16(u"eva\u00A0diaz") << "ED";
    QTest::newRow("character outside the basic plane stays whole") << QString::fromUtf16(u"\U0001D4D0na luz") << QString::fromUtf16(u"\U0001D4D0L");
}

void IdentityTest::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(vorna::initials(name), expected);
}

void IdentityTest::parseMoney_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected"); // -1: refused

    QTest::newRow("whole dollars") << "10" << qint64(1000);
    QTest::newRow("sign and one decimal") << "$8.5" << qint64(850);
    QTest::newRow("decimal comma") << "8,05" << qint64(805);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("maximum") << "10000" << qint64(1000000);
    QTest::newRow("maximum with cents") << "10000.00" << qint64(1000000);
    QTest::newRow("leading zeros with blanks around") << "  $0012.3 " << qint64(1230);
    QTest::newRow("many leading zeros do not count as digits") << "0000000010" << qint64(1000);
    QTest::newRow("one cent") << "0.01" << qint64(1);

    QTest::newRow("one cent over the maximum") << "10000.01" << qint64(-1);
    QTest::newRow("six digits") << "100000" << qint64(-1);
    QTest::newRow("three decimals") << "1.234" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("thousands separator") << "1,000.00" << qint64(-1);
    QTest::newRow("inner blank") << "1 000" << qint64(-1);
    QTest::newRow("blank after the sign") << "$ 5" << qint64(-1);
    QTest::newRow("no whole part") << ".50" << qint64(-1);
    QTest::newRow("point without decimals") << "5." << qint64(-1);
    QTest::newRow("sign alone") << "$" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("currency after") << "5$" << qint64(-1);
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf16(u"\u0665") << qint64(-1);
}

void IdentityTest::parseMoney()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(vorna::parseMoney(text).value_or(-1), expected);
}

void IdentityTest::formatCents_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dollars and cents") << qint64(850) << "8.50";
    QTest::newRow("cents only") << qint64(5) << "0.05";
    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("whole dollar") << qint64(100) << "1.00";
    QTest::newRow("maximum, no separators") << qint64(1000000) << "10000.00";
}

void IdentityTest::formatCents()
{
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    QCOMPARE(vorna::formatCents(cents), expected);
    QCOMPARE(vorna::formatMoney(cents), u'$' + expected);
}

VORNA_TEST_APPLESS_MAIN(IdentityTest)
#include "tst_identity.moc"
