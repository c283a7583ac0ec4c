/*
 * Writes the text of every EPUB document by hand: the container file, the style sheet, the cover
 * and back-cover pages, one XHTML page per booklet page, the NCX and navigation tables, and the
 * OPF package. All of them go through XmlLines, a one-element-per-line writer that keeps a stack
 * of open tags, so each open needs a matching close within the same document. Text and attribute
 * values pass through escapeXml, which also drops characters XML 1.0 forbids. The NCX, the nav
 * list and the spine each give the cover, then the pages in order, then the back cover.
 */
#include "logic/services/epub/epub_documents.h"

#include <QDate>
#include <QRegularExpression>
#include <QUuid>

#include <utility>

namespace trovaleza::epub {

namespace {

using Attributes = std::vector<std::pair<QString, QString>>;

// Writes one element per line, indented by two blanks per level, always with explicit end tags
// except for the void elements it is asked to close at once.
class XmlLines {
public:
    // The declaration is always the first line, with no indentation.
    explicit XmlLines(const QString& declaration) { m_out += declaration + u'\n'; }

    void raw(const QString& line) { m_out += indent() + line + u'\n'; }

    // Pushes the tag so that close can write the matching end tag; close must always follow an
    // open.
    void open(const QString& tag, const Attributes& attributes = {}) {
        raw(u'<' + tag + format(attributes) + u'>');
        m_open.push_back(tag);
    }

    void close() {
        // Closes the most recently opened element; the pop comes before raw, so the end tag lines
        // up with its start tag.
        const QString tag = m_open.back();
        m_open.pop_back();
        raw(QStringLiteral("</") + tag + u'>');
    }

    // An element holding only `text` (escaped here), on one line.
    void text(const QString& tag, const QString& content, const Attributes& attributes = {}) {
        // Content is escaped in text mode, so double quotes stay literal here.
        raw(u'<' + tag + format(attributes) + u'>' + escapeXml(content) + QStringLiteral("</") +
            tag + u'>');
    }

    // An element without content written as "<tag></tag>" (HTML readers misread "<div/>").
    void emptyPair(const QString& tag, const Attributes& attributes = {}) {
        raw(u'<' + tag + format(attributes) + QStringLiteral("></") + tag + u'>');
    }

    // A void element ("<img .../>", "<meta .../>").
    void single(const QString& tag, const Attributes& attributes) {
        raw(u'<' + tag + format(attributes) + QStringLiteral("/>"));
    }

    QByteArray bytes() const { return m_out.toUtf8(); }

private:
    // Indentation is two blanks per element still open when the line is written. For example,
    // body's children inside html sit four blanks in.
    QString indent() const { return QString(static_cast<qsizetype>(m_open.size()) * 2, u' '); }

    // Attributes are written in the order given, with values escaped in attribute mode so that a
    // double quote becomes &quot;.
    static QString format(const Attributes& attributes) {
        QString result;
        for (const auto& [name, value] : attributes) {
            result += u' ' + name + QStringLiteral("=\"") + escapeXml(value, true) + u'"';
        }
        return result;
    }

    QString m_out;
    std::vector<QString> m_open;
};

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
const QString kXhtmlNs = QStringLiteral("http://www.w3.org/1999/xhtml");
const QString kEpubNs = QStringLiteral("http://www.idpf.org/2007/ops");
const QString kOpfNs = QStringLiteral("http://www.idpf.org/2007/opf");

// Matches the XML 1.0 character ranges: tab, line feed and carriage return, with other control
// characters, surrogate code points and FFFE and FFFF all excluded.
bool allowedInXml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Opens an XHTML document: declaration, doctype, html, head with title and style sheet, body.
XmlLines startXhtml(const QString& title, const QString& styleHref, bool epubPrefix) {
    // Returns with html and body still open, at depth 2, so the caller writes the body content and
    // then calls finish.
    XmlLines xml(kDeclaration);
    xml.raw(QStringLiteral("<!DOCTYPE html>"));
    Attributes html{{QStringLiteral("xmlns"), kXhtmlNs}};
    if (epubPrefix) {
        html.emplace_back(QStringLiteral("xmlns:epub"), kEpubNs);
    }
    html.emplace_back(QStringLiteral("xml:lang"), QStringLiteral("pt"));
    xml.open(QStringLiteral("html"), html);
    xml.open(QStringLiteral("head"));
    xml.text(QStringLiteral("title"), title);
    xml.single(QStringLiteral("link"), {{QStringLiteral("rel"), QStringLiteral("stylesheet")},
                                        {QStringLiteral("type"), QStringLiteral("text/css")},
                                        {QStringLiteral("href"), styleHref}});
    xml.close();
    xml.open(QStringLiteral("body"));
    return xml;
}

QByteArray finish(XmlLines& xml) {
    // Closes exactly two elements, so the caller must have closed everything it opened inside the
    // body.
    xml.close(); // body
    xml.close(); // html
    return xml.bytes();
}

QByteArray fullPagePicture(const QString& title, const QString& src, const QString& cssClass,
                           bool epubPrefix) {
    // The picture's alt text repeats the document title.
    XmlLines xml = startXhtml(title, QStringLiteral("../styles/style.css"), epubPrefix);
    xml.open(QStringLiteral("div"),
             {{QStringLiteral("style"), QStringLiteral("text-align: center;")}});
    xml.single(QStringLiteral("img"), {{QStringLiteral("src"), src},
                                       {QStringLiteral("alt"), title},
                                       {QStringLiteral("class"), cssClass}});
    xml.close();
    return finish(xml);
}

QString paginaLabel(qint64 numero) {
    return QStringLiteral("Página ") + QString::number(numero);
}

// Only an empty string falls back; whitespace counts as a value.
QString orDefault(const QString& value, const QString& fallback) {
    return value.isEmpty() ? fallback : value;
}

} // namespace

// Only an exact two-digit/two-digit/four-digit text is converted. Its captures are read as day,
// month and year and written year-month-day. Any other text, or an impossible day such as 31 in
// month 02, is returned unchanged.
QString epubDate(const QString& docData) {
    static const QRegularExpression dayMonthYear(
        QStringLiteral("^([0-9]{2})/([0-9]{2})/([0-9]{4})$"));
    const QRegularExpressionMatch m = dayMonthYear.match(docData);
    if (!m.hasMatch())
        return docData;
    const QDate day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : docData;
}

QString escapeXml(const QString& text, bool attribute) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A well-formed surrogate pair is copied as two units and skips the index past its low
        // half; a lone surrogate is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += c;
            result += text[++i];
            continue;
        }
        // unicode() is a single UTF-16 unit here, so only BMP characters are tested; supplementary
        // ones were already taken as pairs.
        if (c.isSurrogate() || !allowedInXml(c.unicode())) {
            continue;
        }
        // Apostrophes are never escaped, since every attribute value is written inside double
        // quotes.
        if (c == u'&') {
            result += QStringLiteral("&amp;");
        } else if (c == u'<') {
            result += QStringLiteral("&lt;");
        } else if (c == u'>') {
            result += QStringLiteral("&gt;");
        } else if (attribute && c == u'"') {
            result += QStringLiteral("&quot;");
        } else {
            result += c;
        }
    }
    return result;
}

// Stanzas are separated by "\n\n", and pieces holding only whitespace are skipped. For example,
// "a\nb\n\n\nc" splits into "a\nb" and "\nc", giving the stanzas [a, b] and ["", c]: an extra
// newline leaves an empty first line in the next stanza.
std::vector<QStringList> stanzas(const QString& texto) {
    std::vector<QStringList> result;
    for (const QString& piece : texto.split(QStringLiteral("\n\n"))) {
        if (piece.trimmed().isEmpty()) {
            continue;
        }
        result.push_back(piece.split(u'\n'));
    }
    return result;
}

QString identifierFor(const QString& titulo) {
    // A fixed namespace of our own, so the identifiers of booklet titles never meet another
    // program's name-based UUIDs.
    static const QUuid kNamespace(QStringLiteral("{5b0c7a4e-2f7d-4d38-9a61-0c3e8f1d2b47}"));
    // A version-5 UUID is deterministic: the same title always yields the same URN, and an empty
    // title yields one fixed URN.
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(kNamespace, titulo).toString(QUuid::WithoutBraces);
}

QByteArray containerXml() {
    // Uses its own declaration text rather than kDeclaration. The single rootfile points at
    // OEBPS/content.opf, which containerEntries writes.
    XmlLines xml(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    xml.open(QStringLiteral("container"),
             {{QStringLiteral("version"), QStringLiteral("1.0")},
              {QStringLiteral("xmlns"),
               QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:container")}});
    xml.open(QStringLiteral("rootfiles"));
    xml.single(QStringLiteral("rootfile"),
               {{QStringLiteral("full-path"), QStringLiteral("OEBPS/content.opf")},
                {QStringLiteral("media-type"), QStringLiteral("application/oebps-package+xml")}});
    xml.close();
    xml.close();
    return xml.bytes();
}

// Each rule becomes "selector {", one indented declaration per line ending in ";", and "}". Rules
// are separated by a blank line. The class names are the ones used by the picture pages and
// paginaXhtml.
QByteArray styleCss() {
    struct Rule {
        const char* selector;
        std::vector<const char*> declarations;
    };
    const std::vector<Rule> rules = {
        {"body",
         {"font-family: \"Helvetica Neue\", Helvetica, Arial, sans-serif", "margin: 5%",
          "color: #333333"}},
        {"h1, h2, h3", {"text-align: center"}},
        {".capa-img, .contracapa-img",
         {"width: 100%", "height: auto", "max-width: 600px", "display: block", "margin: 0 auto"}},
        {".divider", {"width: 100%", "border-top: 1px solid #000000", "margin: 10px 0"}},
        {".page-image", {"max-width: 100%", "height: auto", "display: block", "margin: 10px auto"}},
        {".estrofe",
         {"margin-left: 20%", "margin-right: 10%", "margin-top: 1.5em", "margin-bottom: 1.5em",
          "text-align: left"}},
        {".verso-linha", {"display: block", "line-height: 1.4"}},
        {".paginacao",
         {"text-align: center", "font-size: 0.8em", "color: #666666", "margin-top: 2em"}},
    };
    QByteArray css;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (i > 0) {
            css += '\n';
        }
        css += QByteArray(rules[i].selector) + " {\n";
        for (const char* declaration : rules[i].declarations) {
            css += QByteArray("  ") + declaration + ";\n";
        }
        css += "}\n";
    }
    return css;
}

QByteArray capaXhtml() {
    // Only the cover page declares the epub namespace prefix; the back cover does not.
    return fullPagePicture(QStringLiteral("Capa"), QStringLiteral("../images/cover.png"),
                           QStringLiteral("capa-img"), true);
}

QByteArray contracapaXhtml() {
    return fullPagePicture(QStringLiteral("Contra-capa"), QStringLiteral("../images/backcover.png"),
                           QStringLiteral("contracapa-img"), false);
}

QByteArray paginaXhtml(const PageDocument& page) {
    // Page layout: an optional h1 title with a divider, an optional centred picture, one div per
    // stanza with each verse in its own span, and the page number at the bottom.
    XmlLines xml =
        startXhtml(paginaLabel(page.numero), QStringLiteral("../styles/style.css"), false);
    if (!page.tituloPagina.isEmpty()) {
        xml.text(QStringLiteral("h1"), page.tituloPagina);
        xml.emptyPair(QStringLiteral("div"),
                      {{QStringLiteral("class"), QStringLiteral("divider")}});
    }
    if (!page.pictureEntry.isEmpty()) {
        xml.open(QStringLiteral("div"),
                 {{QStringLiteral("style"), QStringLiteral("text-align: center;")}});
        xml.single(QStringLiteral("img"),
                   {{QStringLiteral("src"), QStringLiteral("../images/") + page.pictureEntry},
                    {QStringLiteral("alt"), QStringLiteral("Imagem")},
                    {QStringLiteral("class"), QStringLiteral("page-image")}});
        xml.close();
    }
    // Built once and reused for every stanza; a bold page puts the inline weight on each stanza
    // div.
    Attributes stanza{{QStringLiteral("class"), QStringLiteral("estrofe")}};
    if (page.bold) {
        stanza.emplace_back(QStringLiteral("style"), QStringLiteral("font-weight: bold;"));
    }
    for (const QStringList& lines : stanzas(page.texto)) {
        xml.open(QStringLiteral("div"), stanza);
        for (const QString& line : lines) {
            xml.text(QStringLiteral("span"), line,
                     {{QStringLiteral("class"), QStringLiteral("verso-linha")}});
        }
        xml.close();
    }
    xml.text(QStringLiteral("div"), QString::number(page.numero),
             {{QStringLiteral("class"), QStringLiteral("paginacao")}});
    return finish(xml);
}

QByteArray tocNcx(const BookDocument& book) {
    XmlLines xml(kDeclaration);
    // Declares depth 1 and zero page counts. The navMap holds one flat navPoint per document.
    xml.open(QStringLiteral("ncx"),
             {{QStringLiteral("xmlns"), QStringLiteral("http://www.daisy.org/z3986/2005/ncx/")},
              {QStringLiteral("version"), QStringLiteral("2005-1")}});
    xml.open(QStringLiteral("head"));
    const std::vector<std::pair<QString, QString>> metas = {
        {QStringLiteral("dtb:uid"), book.identifier},
        {QStringLiteral("dtb:depth"), QStringLiteral("1")},
        {QStringLiteral("dtb:totalPageCount"), QStringLiteral("0")},
        {QStringLiteral("dtb:maxPageNumber"), QStringLiteral("0")},
    };
    for (const auto& [name, content] : metas) {
        xml.single(QStringLiteral("meta"),
                   {{QStringLiteral("name"), name}, {QStringLiteral("content"), content}});
    }
    xml.close();
    xml.open(QStringLiteral("docTitle"));
    xml.text(QStringLiteral("text"), book.ncxTitle);
    xml.close();
    xml.open(QStringLiteral("navMap"));
    int order = 0;
    // playOrder and the id counter run from 1 across the cover, the pages and the back cover. With
    // 3 pages, the back cover is navpoint-5.
    const auto navPoint = [&](const QString& label, const QString& src) {
        ++order;
        xml.open(QStringLiteral("navPoint"),
                 {{QStringLiteral("id"), QStringLiteral("navpoint-") + QString::number(order)},
                  {QStringLiteral("playOrder"), QString::number(order)}});
        xml.open(QStringLiteral("navLabel"));
        xml.text(QStringLiteral("text"), label);
        xml.close();
        xml.single(QStringLiteral("content"), {{QStringLiteral("src"), src}});
        xml.close();
    };
    navPoint(QStringLiteral("Capa"), QStringLiteral("content/capa.xhtml"));
    for (const PageDocument& page : book.pages) {
        navPoint(paginaLabel(page.numero), QStringLiteral("content/") + page.name + ".xhtml");
    }
    navPoint(QStringLiteral("Contra-capa"), QStringLiteral("content/contracapa.xhtml"));
    xml.close();
    xml.close();
    return xml.bytes();
}

QByteArray navXhtml(const BookDocument& book) {
    // nav.xhtml sits at the OEBPS root, so its style sheet and links have no "../" prefix.
    XmlLines xml = startXhtml(QStringLiteral("Sumário"), QStringLiteral("styles/style.css"), true);
    xml.open(QStringLiteral("nav"), {{QStringLiteral("epub:type"), QStringLiteral("toc")},
                                     {QStringLiteral("id"), QStringLiteral("toc")}});
    xml.text(QStringLiteral("h1"), QStringLiteral("Sumário"));
    xml.open(QStringLiteral("ol"));
    const auto item = [&](const QString& label, const QString& href) {
        xml.open(QStringLiteral("li"));
        xml.text(QStringLiteral("a"), label, {{QStringLiteral("href"), href}});
        xml.close();
    };
    item(QStringLiteral("Capa"), QStringLiteral("content/capa.xhtml"));
    for (const PageDocument& page : book.pages) {
        item(paginaLabel(page.numero), QStringLiteral("content/") + page.name + ".xhtml");
    }
    item(QStringLiteral("Contra-capa"), QStringLiteral("content/contracapa.xhtml"));
    xml.close();
    xml.close();
    return finish(xml);
}

QByteArray contentOpf(const BookDocument& book) {
    XmlLines xml(kDeclaration);
    // unique-identifier names the dc:identifier element's id "bookid" below.
    xml.open(QStringLiteral("package"),
             {{QStringLiteral("xmlns"), kOpfNs},
              {QStringLiteral("unique-identifier"), QStringLiteral("bookid")},
              {QStringLiteral("version"), QStringLiteral("3.0")},
              {QStringLiteral("xml:lang"), QStringLiteral("pt-BR")}});
    xml.open(QStringLiteral("metadata"),
             {{QStringLiteral("xmlns:dc"), QStringLiteral("http://purl.org/dc/elements/1.1/")},
              {QStringLiteral("xmlns:opf"), kOpfNs}});
    const QString cordel = QStringLiteral("Literatura de Cordel");
    xml.text(QStringLiteral("dc:title"), book.title);
    xml.text(QStringLiteral("dc:creator"), book.author,
             {{QStringLiteral("id"), QStringLiteral("creator")}});
    // Refines the creator element through its "creator" id, giving it the author role.
    xml.text(QStringLiteral("meta"), QStringLiteral("aut"),
             {{QStringLiteral("refines"), QStringLiteral("#creator")},
              {QStringLiteral("property"), QStringLiteral("role")},
              {QStringLiteral("scheme"), QStringLiteral("marc:relators")}});
    xml.text(QStringLiteral("dc:identifier"), book.identifier,
             {{QStringLiteral("id"), QStringLiteral("bookid")}});
    xml.text(QStringLiteral("dc:language"), QStringLiteral("pt-BR"));
    xml.text(QStringLiteral("dc:publisher"), QStringLiteral("Trovaleza"));
    xml.single(QStringLiteral("meta"),
               {{QStringLiteral("name"), QStringLiteral("generator")},
                {QStringLiteral("content"), QStringLiteral("Trovaleza ") + book.version}});
    xml.text(QStringLiteral("dc:subject"), cordel);
    // With no genre, the fallback equals the first subject, so the same subject is written twice.
    xml.text(QStringLiteral("dc:subject"), orDefault(book.genre, cordel));
    xml.text(
        QStringLiteral("dc:description"),
        orDefault(book.description, QStringLiteral("Literatura de Cordel criada com Trovaleza")));
    // A date in any other form is written exactly as typed; only an empty date falls back to
    // today's local date.
    xml.text(QStringLiteral("dc:date"),
             orDefault(epubDate(book.date), book.today.toString(QStringLiteral("yyyy-MM-dd"))));
    xml.text(QStringLiteral("dc:rights"), QStringLiteral("Todos os direitos reservados ao autor"));
    // Written in UTC to the second with a literal Z, the form dcterms:modified takes.
    xml.text(QStringLiteral("meta"),
             book.modified.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z',
             {{QStringLiteral("property"), QStringLiteral("dcterms:modified")}});
    xml.close();

    xml.open(QStringLiteral("manifest"));
    // The properties attribute is added only when one is given.
    const auto item = [&](const QString& id, const QString& href, const QString& mediaType,
                          const QString& properties = {}) {
        Attributes attributes{{QStringLiteral("id"), id},
                              {QStringLiteral("href"), href},
                              {QStringLiteral("media-type"), mediaType}};
        if (!properties.isEmpty()) {
            attributes.emplace_back(QStringLiteral("properties"), properties);
        }
        xml.single(QStringLiteral("item"), attributes);
    };
    const QString xhtml = QStringLiteral("application/xhtml+xml");
    item(QStringLiteral("style"), QStringLiteral("styles/style.css"), QStringLiteral("text/css"));
    // The "cover-image" property marks this picture as the book's cover for readers.
    item(QStringLiteral("cover-image"), QStringLiteral("images/cover.png"),
         QStringLiteral("image/png"), QStringLiteral("cover-image"));
    item(QStringLiteral("backcover-image"), QStringLiteral("images/backcover.png"),
         QStringLiteral("image/png"));
    item(QStringLiteral("toc"), QStringLiteral("toc.ncx"),
         QStringLiteral("application/x-dtbncx+xml"));
    item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), xhtml, QStringLiteral("nav"));
    item(QStringLiteral("capa"), QStringLiteral("content/capa.xhtml"), xhtml);
    for (const PageDocument& page : book.pages) {
        item(page.id, QStringLiteral("content/") + page.name + ".xhtml", xhtml);
    }
    item(QStringLiteral("contracapa"), QStringLiteral("content/contracapa.xhtml"), xhtml);
    // Picture ids img_0, img_1 and so on follow the order of book.pictures, which is also the
    // order prepareBook packed them in.
    for (std::size_t k = 0; k < book.pictures.size(); ++k) {
        item(QStringLiteral("img_") + QString::number(k),
             QStringLiteral("images/") + book.pictures[k].entryName, book.pictures[k].mediaType);
    }
    xml.close();

    // The spine's toc attribute points at the NCX item's id. The reading order matches the NCX and
    // the nav list.
    xml.open(QStringLiteral("spine"), {{QStringLiteral("toc"), QStringLiteral("toc")}});
    xml.single(QStringLiteral("itemref"), {{QStringLiteral("idref"), QStringLiteral("capa")}});
    for (const PageDocument& page : book.pages) {
        xml.single(QStringLiteral("itemref"), {{QStringLiteral("idref"), page.id}});
    }
    xml.single(QStringLiteral("itemref"),
               {{QStringLiteral("idref"), QStringLiteral("contracapa")}});
    xml.close();
    xml.close();
    return xml.bytes();
}

} // namespace trovaleza::epub
