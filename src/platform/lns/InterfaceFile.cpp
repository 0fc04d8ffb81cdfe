// Reader of the interface files and of their shared type file (format in
// data/interfaces/README.md). Every fault is reported with file and line.

#include "platform/lns/InterfaceFile.h"

#include "platform/Error.h"
#include "platform/OrdinaryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace lns {

namespace {

// The reader compares the whole trimmed line with this text, format number included, so
// "kalvorine-types 2" is refused just like a foreign file. Comment and blank lines may stand
// before it.
const QString kTypeHeader = QStringLiteral("kalvorine-types 1");
const QString kInterfaceHeader = QStringLiteral("kalvorine-xif 1");

// A line that carries its place in the file. The number counts from 1 and includes skipped lines:
// a header after two comment lines has number 3.
struct Line {
    int number = 0;
    QString text; // without line end, trailing blanks removed
};

// Reads the meaningful lines of a file: no blank lines, no comment lines.
class LineReader
{
public:
    explicit LineReader(QString path) : m_path(std::move(path)) {}

    // Loads the whole file, checks it and then cuts it into lines. The number of each line is
    // fixed here, before anything is dropped, so that later faults point at the right place.
    QVector<Line> read() const
    {
        const platform::OrdinaryFileRead file = platform::readOrdinaryFile(m_path, kMaxInterfaceFileBytes);
        // The first two cases need no break because fail() throws and is marked [[noreturn]].
        // Control leaves the switch normally after a successful read.
        switch (file.outcome) {
        case platform::OrdinaryFileRead::Outcome::Failed:
            fail(0, QStringLiteral("cannot open: %1").arg(file.error));
        case platform::OrdinaryFileRead::Outcome::NotAFile:
            fail(0, QStringLiteral("no ordinary file (a folder, a device, a pipe or a socket); not read"));
        case platform::OrdinaryFileRead::Outcome::Read:
            break;
        }
        if (file.larger)
            fail(0, QStringLiteral("larger than an interface or type file can be (%1 bytes at most); not read")
                        .arg(kMaxInterfaceFileBytes));
        const QByteArray &bytes = file.bytes;
        const QString content = QString::fromUtf8(bytes);
        // Decoding replaces malformed bytes with a substitute character instead of failing.
        // Encoding the result again and comparing it with the input finds such bytes, which would
        // otherwise end up silently in names and values.
        if (content.toUtf8() != bytes)
            fail(0, QStringLiteral("not UTF-8 text"));
        QVector<Line> lines;
        const QStringList raw = content.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < raw.size(); ++i) {
            QString text = raw.at(i);
            // This also removes the carriage return that a CR LF line end leaves after the split
            // at LF. Leading blanks stay; the parsers cope with them.
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            const QString trimmed = text.trimmed();
            // A "#" starts a comment when it is the first character that is not blank. Further
            // along the line it is ordinary text, so a value or a pattern may contain it.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                continue;
            lines.append({int(i + 1), text});
        }
        return lines;
    }

    // The lines after the header line, which must be `header`.
    QVector<Line> readBody(const QString &header)
    {
        // Not const, unlike read(): it also records the last line number, which the end-of-file
        // checks of the interface parser need.
        QVector<Line> lines = read();
        // An empty file has no line to blame, so 0 is passed and the message names the path alone.
        // The emptiness test must come first, since first() needs an element.
        if (lines.isEmpty() || lines.first().text.trimmed() != header)
            fail(lines.isEmpty() ? 0 : lines.first().number, QStringLiteral("first line must be \"%1\"").arg(header));
        // Taken before the header is removed. A file with nothing but its header thus still has a
        // last line, and last() has an element to return.
        m_lastLine = lines.last().number;
        lines.removeFirst();
        return lines;
    }

    // Number of the last meaningful line read (for faults found at the end).
    int lastLine() const { return m_lastLine; }

    // Ends the parse by throwing kInterfaceFileError. The parsers rely on it not returning: they
    // dereference optionals and pointers right after a check that calls it. A line of 0 or less
    // means a fault of the file as a whole.
    [[noreturn]] void fail(int line, const QString &message) const
    {
        const QString where = line > 0 ? QStringLiteral("%1:%2").arg(m_path, QString::number(line)) : m_path;
        throw platform::Error(kInterfaceFileError, QStringLiteral("%1: %2").arg(where, message),
                              QStringLiteral("InterfaceFile"));
    }

    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_lastLine = 0;
};

// Splits at runs of blanks. Empty parts are skipped, so an indented line does not begin with an
// empty token, and the lines of LineReader, which are not blank, yield at least one token for
// first().
QStringList tokens(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// Text after the first `count` tokens of a line, trimmed.
QString restAfter(const QString &text, int count)
{
    // Walks over the tokens in the original text instead of joining split ones, so that runs of
    // blanks inside the rest survive: "template A  B" with count 1 gives "A  B". With fewer tokens
    // than count the result is empty.
    static const QRegularExpression token(QStringLiteral("\\S+"));
    auto it = token.globalMatch(text);
    qsizetype end = 0;
    for (int i = 0; i < count && it.hasNext(); ++i)
        end = it.next().capturedEnd();
    return text.mid(end).trimmed();
}

// Strict whole number: an optional minus and one to nine digits. The digit limit keeps the result
// within int (at most 999999999), so the conversion cannot overflow. "+5", "5.0" and an empty text
// give nullopt.
std::optional<int> toInt(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^-?\\d{1,9}$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

std::optional<double> toDecimal(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^-?\d{1,12}(\.\d{1,9})?$)"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// Kinds of named types: element types have no index; variable types are
// "snvt" lines, property types "cpt" lines (names checked when read).
bool isVariableType(const TypeInfo &type)
{
    // Index 0 marks an element type, so a "type" line whose name happens to begin with SNVT is
    // still no variable type.
    return type.index != 0 && type.name.startsWith(QStringLiteral("SNVT"));
}

// Whatever has an index and is not a variable type. This holds because parseLine() forces the SNVT
// prefix on "snvt" lines and SCPT or UCPT on "cpt" lines; relaxing those checks would mix up the
// two kinds.
bool isPropertyType(const TypeInfo &type)
{
    return type.index != 0 && !isVariableType(type);
}

// ---------------------------------------------------------------------------
// Type file

struct TypeFile {
    // In file order. Lookups during parsing see just the types read so far, so a type must be
    // defined before it is used. Pointers from findType() point into this vector and do not
    // outlive an append.
    QVector<TypeInfo> types;
    QHash<QString, QStringList> sets; // set name -> variable type names
};

// Separators are written as words because a line is split at blanks, so a literal blank could not
// be a token of its own.
const QHash<QString, QString> &separatorWords()
{
    static const QHash<QString, QString> words{
        {QStringLiteral("blank"), QStringLiteral(" ")},
        {QStringLiteral("comma"), QStringLiteral(",")},
        {QStringLiteral("bar"), QStringLiteral("|")},
        {QStringLiteral("semicolon"), QStringLiteral(";")},
    };
    return words;
}

// Parses a type file in one pass. Each line becomes either a type or a set, checked against the
// ones before it, and the first fault ends the parse with an exception. The results build up in
// m_file, so an object serves for one parse() call.
class TypeFileParser
{
public:
    explicit TypeFileParser(const QString &path) : m_reader(path) {}

    TypeFile parse()
    {
        for (const Line &line : m_reader.readBody(kTypeHeader))
            parseLine(line);
        return m_file;
    }

private:
    void parseLine(const Line &line)
    {
        const QStringList t = tokens(line.text);
        const QString &keyword = t.first();
        if (keyword == QStringLiteral("set"))
            return parseSet(line, t);
        // Position of the token that names the kind: 2 in "type <name> number ...", 3 in "snvt
        // <name> <index> number ...", where the index comes in between.
        int bodyStart = 0;
        TypeInfo type;
        if (keyword == QStringLiteral("type")) {
            bodyStart = 2;
        } else if (keyword == QStringLiteral("snvt")) {
            if (t.size() < 3)
                m_reader.fail(line.number, QStringLiteral("snvt needs a name and an index"));
            const auto index = toInt(t.at(2));
            // 0 is refused because it is the mark of an element type; such a type would be missed
            // by isVariableType().
            if (!index || *index < 1)
                m_reader.fail(line.number, QStringLiteral("bad variable type index \"%1\"").arg(t.at(2)));
            type.index = *index;
            if (!t.at(1).startsWith(QStringLiteral("SNVT")))
                m_reader.fail(line.number, QStringLiteral("variable type names begin with SNVT"));
            bodyStart = 3;
        } else if (keyword == QStringLiteral("cpt")) {
            if (t.size() < 3)
                m_reader.fail(line.number, QStringLiteral("cpt needs a name and scope:index"));
            // Scope and index in one token: "3:12" gives scope 3 and index 12. At most five digits
            // keep the index within int.
            static const QRegularExpression scoped(QStringLiteral(R"(^(0|3):(\d{1,5})$)"));
            const auto m = scoped.match(t.at(2));
            if (!m.hasMatch())
                m_reader.fail(line.number,
                              QStringLiteral("bad property type \"%1\": scope 0 or 3, \":\", type index").arg(t.at(2)));
            type.scope = m.captured(1).toInt();
            type.index = m.captured(2).toInt();
            const QString prefix = type.scope == 0 ? QStringLiteral("SCPT") : QStringLiteral("UCPT");
            if (!t.at(1).startsWith(prefix) || type.index < 1)
                m_reader.fail(line.number, QStringLiteral("a property type of scope %1 has a name beginning with %2 and an index above 0")
                                               .arg(type.scope).arg(prefix));
            bodyStart = 3;
        } else {
            m_reader.fail(line.number, QStringLiteral("unknown keyword \"%1\"").arg(keyword));
        }
        // Concerns a bare "type" line; the "snvt" and "cpt" branches have already asked for three
        // tokens.
        if (t.size() < 2)
            m_reader.fail(line.number, QStringLiteral("%1 needs a name").arg(keyword));
        type.name = t.at(1);
        // The narrow character set matters elsewhere: without "*" in names, the repeat form
        // "<type>*<count>" of structures can be split without doubt.
        static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*$)"));
        if (!identifier.match(type.name).hasMatch())
            m_reader.fail(line.number, QStringLiteral("bad type name \"%1\"").arg(type.name));
        // Names are unique across element, variable and property types together, because
        // findType() gets nothing but the name to search by.
        if (findType(m_file.types, type.name))
            m_reader.fail(line.number, QStringLiteral("type \"%1\" defined twice").arg(type.name));
        // Element types all share index 0, so comparing them would refuse the second one.
        if (type.index != 0)
            checkUniqueIndex(line, type);
        // The type is appended after its body has been parsed. It therefore cannot name itself in
        // "struct" or "like", and the pointers used in the body stay valid.
        parseBody(line, t, bodyStart, type);
        m_file.types.append(type);
    }

    // An index has to be unique within one kind and scope. Property types 0:5 and 3:5 may stand
    // side by side, and so may a variable type and a property type with the same index.
    void checkUniqueIndex(const Line &line, const TypeInfo &type)
    {
        for (const TypeInfo &other : std::as_const(m_file.types))
            if (other.index == type.index && other.scope == type.scope && isPropertyType(other) == isPropertyType(type))
                m_reader.fail(line.number,
                              QStringLiteral("type \"%1\" has the index of \"%2\"").arg(type.name, other.name));
    }

    // Fills in the kind and its details. The caller has already set name, scope and index, which
    // every branch must leave as they are.
    void parseBody(const Line &line, const QStringList &t, int start, TypeInfo &type)
    {
        if (t.size() <= start)
            m_reader.fail(line.number, QStringLiteral("type \"%1\" lacks its kind (number, enum, text, struct, like)").arg(type.name));
        const QString &kind = t.at(start);
        const QStringList args = t.mid(start + 1);
        if (kind == QStringLiteral("number")) {
            if (args.size() != 3)
                m_reader.fail(line.number, QStringLiteral("number needs minimum, maximum and decimals"));
            const auto minimum = toDecimal(args.at(0));
            const auto maximum = toDecimal(args.at(1));
            const auto decimals = toInt(args.at(2));
            // The order of the tests matters: the optionals are dereferenced after they are known
            // to hold a value. Equal minimum and maximum are accepted, and 0 to 6 decimals.
            if (!minimum || !maximum || !decimals || *decimals < 0 || *decimals > 6 || *minimum > *maximum)
                m_reader.fail(line.number, QStringLiteral("bad number range \"%1\"").arg(args.join(QLatin1Char(' '))));
            type.kind = TypeInfo::Kind::Number;
            type.minimum = *minimum;
            type.maximum = *maximum;
            type.decimals = *decimals;
        } else if (kind == QStringLiteral("enum")) {
            if (args.isEmpty())
                m_reader.fail(line.number, QStringLiteral("enum needs at least one enumerator"));
            // A set drops repeats, so a smaller size means a repeated enumerator. The comparison
            // is case-sensitive: "On" and "ON" are two enumerators.
            if (QSet<QString>(args.begin(), args.end()).size() != args.size())
                m_reader.fail(line.number, QStringLiteral("enumerator listed twice"));
            type.kind = TypeInfo::Kind::Enumeration;
            type.enumerators = args;
        } else if (kind == QStringLiteral("text")) {
            const auto length = args.isEmpty() ? std::nullopt : toInt(args.at(0));
            if (!length || *length < 1)
                m_reader.fail(line.number, QStringLiteral("text needs its maximum length"));
            type.kind = TypeInfo::Kind::Text;
            type.maxLength = *length;
            // The pattern is optional and is cut from the raw line, so blanks inside it are kept.
            // In "type <name> text 8 <pattern>" start is 2, and the four tokens up to and
            // including the length are skipped.
            type.pattern = restAfter(line.text, start + 2);
            // Compiled here as a trial, so that a faulty pattern is reported with its line in the
            // type file.
            if (!type.pattern.isEmpty() && !QRegularExpression(type.pattern).isValid())
                m_reader.fail(line.number, QStringLiteral("bad pattern \"%1\"").arg(type.pattern));
        } else if (kind == QStringLiteral("struct")) {
            parseStructure(line, args, type);
        } else if (kind == QStringLiteral("like")) {
            const TypeInfo *model = args.size() == 1 ? findType(m_file.types, args.at(0)) : nullptr;
            if (!model)
                m_reader.fail(line.number, QStringLiteral("like needs one type defined before"));
            // The assignment from the model overwrites the whole type, so its own identity is
            // saved first and put back afterwards. "cpt <name> 3:7 like <model>" takes range,
            // fields or enumerators from the model but remains 3:7 under its own name.
            const QString name = type.name;
            const int scope = type.scope;
            const int index = type.index;
            type = *model;
            type.name = name;
            type.scope = scope;
            type.index = index;
        } else {
            m_reader.fail(line.number, QStringLiteral("unknown kind \"%1\"").arg(kind));
        }
    }

    // The first argument is the separator word, the others are element types, each with an
    // optional repeat count.
    void parseStructure(const Line &line, const QStringList &args, TypeInfo &type)
    {
        if (args.size() < 2)
            m_reader.fail(line.number, QStringLiteral("struct needs a separator and its element types"));
        const auto separator = separatorWords().constFind(args.at(0));
        if (separator == separatorWords().constEnd())
            m_reader.fail(line.number, QStringLiteral("unknown separator \"%1\" (blank, comma, bar, semicolon)").arg(args.at(0)));
        type.kind = TypeInfo::Kind::Structure;
        type.separator = *separator;
        // Splits "<type>*3" into the type name and 3. One or two digits allow at most 99 copies
        // per argument, though a structure may have several arguments.
        static const QRegularExpression repeated(QStringLiteral(R"(^([^*]+)(\*(\d{1,2}))?$)"));
        for (qsizetype i = 1; i < args.size(); ++i) {
            const auto m = repeated.match(args.at(i));
            const TypeInfo *field = m.hasMatch() ? findType(m_file.types, m.captured(1)) : nullptr;
            if (!field)
                m_reader.fail(line.number, QStringLiteral("unknown element type \"%1\"").arg(args.at(i)));
            // Without "*" the group is empty and the count is 1. An explicit "*0" gets through the
            // expression and is refused by the check below.
            const int count = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
            if (count < 1)
                m_reader.fail(line.number, QStringLiteral("bad element count in \"%1\"").arg(args.at(i)));
            // Each field is a full copy of the element type, so the structure does not depend on
            // the vector it came from. An element that is itself a structure counts as one field
            // here.
            for (int c = 0; c < count; ++c)
                type.fields.append(*field);
        }
    }

    // A set is kept as a list of names that have been checked against the variable types defined
    // so far. Sets have their own name space, apart from that of the types.
    void parseSet(const Line &line, const QStringList &t)
    {
        if (t.size() < 3)
            m_reader.fail(line.number, QStringLiteral("set needs a name and its variable types"));
        if (m_file.sets.contains(t.at(1)))
            m_reader.fail(line.number, QStringLiteral("set \"%1\" defined twice").arg(t.at(1)));
        const QStringList members = t.mid(2);
        for (const QString &name : members) {
            const TypeInfo *type = findType(m_file.types, name);
            if (!type || !isVariableType(*type))
                m_reader.fail(line.number, QStringLiteral("\"%1\" is no variable type").arg(name));
        }
        m_file.sets.insert(t.at(1), members);
    }

    LineReader m_reader;
    TypeFile m_file;
};

// ---------------------------------------------------------------------------
// Interface file

class InterfaceParser
{
public:
    explicit InterfaceParser(const QString &path) : m_reader(path) {}

    // Reads line by line into m_def and then checks what can be judged only at the end. A missing
    // types line needs no check of its own: at least one nv line is required, and needTypes()
    // refuses that without types.
    InterfaceDefinition parse()
    {
        for (const Line &line : m_reader.readBody(kInterfaceHeader))
            parseLine(line);
        // Something that is missing has no line of its own, so these faults are reported at the
        // last meaningful line.
        const int last = m_reader.lastLine();
        if (m_def.programId.isEmpty())
            m_reader.fail(last, QStringLiteral("no program line"));
        if (m_def.templateName.isEmpty())
            m_reader.fail(last, QStringLiteral("no template line"));
        if (m_def.lonMarkObjects.isEmpty())
            m_reader.fail(last, QStringLiteral("no object line (the node object comes first)"));
        if (m_def.networkVariables.isEmpty())
            m_reader.fail(last, QStringLiteral("no nv line"));
        // Comes after all lines have been read, so nv and cp lines may refer to objects or
        // variables that are defined further down.
        resolveReferences();
        m_def.path = m_reader.path();
        // The whole list goes along, including types that no variable or property of this
        // interface uses.
        m_def.typeLibrary = m_types.types;
        return m_def;
    }

private:
    void parseLine(const Line &line)
    {
        const QStringList t = tokens(line.text);
        const QString &keyword = t.first();
        if (keyword == QStringLiteral("program"))
            parseProgram(line, t);
        else if (keyword == QStringLiteral("template"))
            parseTemplate(line);
        else if (keyword == QStringLiteral("types"))
            parseTypes(line);
        else if (keyword == QStringLiteral("object"))
            parseObject(line, t);
        else if (keyword == QStringLiteral("nv"))
            parseVariable(line);
        else if (keyword == QStringLiteral("cp"))
            parseProperty(line);
        else
            m_reader.fail(line.number, QStringLiteral("unknown keyword \"%1\"").arg(keyword));
    }

    // Guards lines that may occur once. It must be called before the member is set, since the
    // callers derive alreadySet from that member. An empty program ID or template name can stand
    // for "not seen" because neither is accepted empty.
    void once(const Line &line, bool alreadySet, const char *what) const
    {
        if (alreadySet)
            m_reader.fail(line.number, QStringLiteral("second %1 line").arg(QLatin1String(what)));
    }

    void parseProgram(const Line &line, const QStringList &t)
    {
        once(line, !m_def.programId.isEmpty(), "program");
        static const QRegularExpression programId(QStringLiteral("^[0-9A-F]{16}$"));
        if (t.size() != 2 || !programId.match(t.at(1)).hasMatch())
            m_reader.fail(line.number, QStringLiteral("program ID must be 16 upper-case hex digits"));
        m_def.programId = t.at(1);
    }

    void parseTemplate(const Line &line)
    {
        once(line, !m_def.templateName.isEmpty(), "template");
        m_def.templateName = restAfter(line.text, 1);
        if (m_def.templateName.isEmpty())
            m_reader.fail(line.number, QStringLiteral("template needs a name"));
    }

    void parseTypes(const Line &line)
    {
        // Uses a flag of its own, because a type file holding just its header is accepted and
        // leaves the type list empty.
        once(line, m_haveTypes, "types");
        // Takes the rest of the line rather than one token, so the path may contain blanks.
        // Backslashes are turned before the path is tested and joined, as they separate folders on
        // Windows alone.
        QString relative = restAfter(line.text, 1);
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (relative.isEmpty() || QDir::isAbsolutePath(relative))
            m_reader.fail(line.number, QStringLiteral("types needs the type file's path relative to this file"));
        // Resolved against the folder of the interface file, not the working directory. The nested
        // parser has its own reader, so faults in the type file are reported with that file's path
        // and line.
        const QString path = QFileInfo(m_reader.path()).dir().filePath(relative);
        m_types = TypeFileParser(path).parse();
        m_haveTypes = true;
    }

    void needTypes(const Line &line) const
    {
        if (!m_haveTypes)
            m_reader.fail(line.number, QStringLiteral("types line must come before the first nv or cp line"));
    }

    void parseObject(const Line &line, const QStringList &t)
    {
        if (t.size() != 4)
            m_reader.fail(line.number, QStringLiteral("object needs its number, name and profile number"));
        const auto number = toInt(t.at(1));
        // Numbers must run 0, 1, 2 without gaps. An object's number is therefore its position in
        // the list, which lets resolveReferences() check block numbers against the list size
        // alone.
        if (!number || *number != m_def.lonMarkObjects.size())
            m_reader.fail(line.number,
                          QStringLiteral("object number %1 expected, \"%2\" found").arg(m_def.lonMarkObjects.size()).arg(t.at(1)));
        const auto profile = toInt(t.at(3));
        if (!profile || *profile < 0)
            m_reader.fail(line.number, QStringLiteral("bad profile number \"%1\"").arg(t.at(3)));
        // Compares two truths: both must be zero or neither. Object 0 with profile 5 is refused,
        // and so is object 1 with profile 0.
        if ((*number == 0) != (*profile == 0))
            m_reader.fail(line.number, QStringLiteral("object 0, and only object 0, is the node object (profile 0)"));
        for (const auto &object : std::as_const(m_def.lonMarkObjects))
            if (object.name == t.at(2))
                m_reader.fail(line.number, QStringLiteral("object name \"%1\" used twice").arg(t.at(2)));
        m_def.lonMarkObjects.append({t.at(2), *profile});
    }

    // "<head> = <value>": the tokens before the first "=" and the value after it.
    std::pair<QStringList, QString> headAndValue(const Line &line) const
    {
        // The first "=" divides the line, so the value may contain more of them: "cp C <type> =
        // a=b" has the value "a=b". The value may also be empty; whether that is allowed is left
        // to checkedValue().
        const qsizetype equals = line.text.indexOf(QLatin1Char('='));
        if (equals < 0)
            m_reader.fail(line.number, QStringLiteral("\"=\" and the initial value missing"));
        return {tokens(line.text.left(equals)), line.text.mid(equals + 1).trimmed()};
    }

    // Returns the form that canonicalValue() gives, not the text as written. Its error knows
    // nothing of the file, so it is caught and thrown again with path and line.
    QString checkedValue(const Line &line, const TypeInfo &type, const QString &value) const
    {
        try {
            return canonicalValue(type, value);
        } catch (const platform::Error &error) {
            m_reader.fail(line.number, QStringLiteral("initial value: %1").arg(error.description()));
        }
    }

    void parseVariable(const Line &line)
    {
        needTypes(line);
        // The head counts the keyword as element 0, so the item number is at 1 and the block at 5.
        // A changeable variable adds two tokens, which makes eight.
        const auto [head, value] = headAndValue(line);
        // nv <item> <name> <in|out> <type> <block|-> [changeable <set>]
        if (head.size() != 6 && !(head.size() == 8 && head.at(6) == QStringLiteral("changeable")))
            m_reader.fail(line.number, QStringLiteral("nv needs item, name, in or out, type, block [changeable <set>]"));
        NvDefinition nv;
        const auto item = toInt(head.at(1));
        // Items count from 1 without gaps, unlike objects, which start at 0. Item n is therefore
        // at position n - 1 of the list.
        if (!item || *item != m_def.networkVariables.size() + 1)
            m_reader.fail(line.number,
                          QStringLiteral("item number %1 expected, \"%2\" found").arg(m_def.networkVariables.size() + 1).arg(head.at(1)));
        nv.index = *item;
        nv.name = head.at(2);
        for (const auto &other : std::as_const(m_def.networkVariables))
            if (other.name == nv.name)
                m_reader.fail(line.number, QStringLiteral("variable name \"%1\" used twice").arg(nv.name));
        if (head.at(3) != QStringLiteral("in") && head.at(3) != QStringLiteral("out"))
            m_reader.fail(line.number, QStringLiteral("direction must be in or out, not \"%1\"").arg(head.at(3)));
        nv.input = head.at(3) == QStringLiteral("in");
        nv.type = variableType(line, head.at(4));
        nv.snvtIndex = nv.type.index;
        // "-" leaves nv.block at its default. A given number is checked here for form and sign;
        // whether the block exists is settled in resolveReferences(), which needs the line number
        // stored here for its message.
        if (head.at(5) != QStringLiteral("-")) {
            const auto block = toInt(head.at(5));
            if (!block || *block < 0)
                m_reader.fail(line.number, QStringLiteral("bad block number \"%1\"").arg(head.at(5)));
            nv.block = *block;
            m_lines.insert(nv.index, line.number);
        }
        if (head.size() == 8) {
            const auto set = m_types.sets.constFind(head.at(7));
            if (set == m_types.sets.constEnd())
                m_reader.fail(line.number, QStringLiteral("unknown type set \"%1\"").arg(head.at(7)));
            if (!set->contains(nv.type.name))
                m_reader.fail(line.number, QStringLiteral("type set \"%1\" lacks the variable's own type").arg(head.at(7)));
            // The alternatives keep the order of the set and include the variable's own type.
            // findType() is dereferenced unchecked because parseSet() has verified each name and
            // m_types does not change after the types line.
            for (const QString &name : *set)
                nv.alternativeTypes.append(*findType(m_types.types, name));
        }
        nv.initialValue = checkedValue(line, nv.type, value);
        m_def.networkVariables.append(nv);
    }

    TypeInfo variableType(const Line &line, const QString &name) const
    {
        const TypeInfo *type = findType(m_types.types, name);
        if (!type || !isVariableType(*type))
            m_reader.fail(line.number, QStringLiteral("unknown variable type \"%1\"").arg(name));
        return *type;
    }

    void parseProperty(const Line &line)
    {
        needTypes(line);
        const auto [head, value] = headAndValue(line);
        if (head.size() != 3)
            m_reader.fail(line.number, QStringLiteral("cp needs its owner (C, F:<block>, N:<item>) and type"));
        CpDefinition cp;
        cp.line = line.number;
        // Either "C" alone or a letter with a number: "F:2" fills groups 2 and 3 and leaves group
        // 1 empty, which is how the branches below tell them apart. F counts blocks from 0, N
        // variable items from 1.
        static const QRegularExpression owner(QStringLiteral(R"(^(C)$|^([FN]):(\d{1,5})$)"));
        const auto m = owner.match(head.at(1));
        if (!m.hasMatch())
            m_reader.fail(line.number, QStringLiteral("bad owner \"%1\" (C, F:<block>, N:<item>)").arg(head.at(1)));
        if (!m.captured(1).isEmpty()) {
            cp.target = CpTarget::Device;
        } else {
            cp.target = m.captured(2) == QStringLiteral("F") ? CpTarget::Block : CpTarget::NetworkVariable;
            cp.targetNumber = m.captured(3).toInt();
        }
        const TypeInfo *type = findType(m_types.types, head.at(2));
        if (!type || !isPropertyType(*type))
            m_reader.fail(line.number, QStringLiteral("unknown property type \"%1\"").arg(head.at(2)));
        cp.type = *type;
        cp.name = type->name;
        cp.scope = type->scope;
        cp.typeIndex = type->index;
        // A property may occur once per owner. The same type on another block or variable is
        // accepted, since target and number are compared as well.
        for (const auto &other : std::as_const(m_def.configProperties))
            if (other.target == cp.target && other.targetNumber == cp.targetNumber && other.scope == cp.scope
                && other.typeIndex == cp.typeIndex)
                m_reader.fail(line.number, QStringLiteral("owner %1 has property %2 twice (line %3)")
                                               .arg(head.at(1), cp.name, QString::number(other.line)));
        cp.initialValue = checkedValue(line, cp.type, value);
        m_def.configProperties.append(cp);
    }

    // Checks the references that could not be judged while reading. With three objects the valid
    // blocks are 0 to 2; with three variables the valid items are 1 to 3, so "F:0" is accepted and
    // "N:0" refused.
    void resolveReferences() const
    {
        const int blocks = int(m_def.lonMarkObjects.size());
        const int variables = int(m_def.networkVariables.size());
        for (const auto &nv : m_def.networkVariables)
            if (nv.block >= blocks)
                m_reader.fail(m_lines.value(nv.index), QStringLiteral("variable \"%1\" names block %2, which does not exist")
                                                           .arg(nv.name, QString::number(nv.block)));
        for (const auto &cp : m_def.configProperties) {
            if (cp.target == CpTarget::Block && cp.targetNumber >= blocks)
                m_reader.fail(cp.line, QStringLiteral("block %1 does not exist").arg(cp.targetNumber));
            if (cp.target == CpTarget::NetworkVariable && (cp.targetNumber < 1 || cp.targetNumber > variables))
                m_reader.fail(cp.line, QStringLiteral("variable item %1 does not exist").arg(cp.targetNumber));
        }
    }

    LineReader m_reader;
    InterfaceDefinition m_def;
    // Filled by the types line and left unchanged from then on; nv and cp lines copy their types
    // out of it.
    TypeFile m_types;
    bool m_haveTypes = false;
    QHash<int, int> m_lines; // item number -> line, for block references
};

} // namespace

// Returns the types alone; the sets are checked during the parse but not handed out.
QVector<TypeInfo> readTypeFile(const QString &path)
{
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return TypeFileParser(native).parse().types;
}

InterfaceDefinition readInterfaceFile(const QString &path)
{
    // Slashes are put in before the parser gets the path, so error messages, the path stored in
    // the definition and the folder used for the type file all have the same form.
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return InterfaceParser(native).parse();
}

} // namespace lns
