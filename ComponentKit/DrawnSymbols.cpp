/*
 * Builds a small set of glyphs, each as a single fill path in the unit square. Lines are turned
 * into filled outlines by a round-capped stroker, and discs, rings and rectangles are united with
 * them or subtracted from them. A fixed table maps each symbol name to its builder.
 * drawnSymbolPath finds the builder by exact name, builds the path anew on every call and maps it
 * into a square centred in the given rectangle. Because every stroke becomes an area, filling the
 * one returned path draws the whole glyph in one colour.
 */
#include "ComponentKit/DrawnSymbols.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <utility>

namespace componentkit {

namespace {

// Glyphs are drawn in a unit square, (0, 0) top left, and scaled afterwards.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    // The first point starts the path and the rest extend it. An empty list gives an empty path.
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) path.moveTo(point);
        else path.lineTo(point);
        first = false;
    }
    return path;
}

QPainterPath stroked(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The stroke is returned as an area with its overlaps merged by simplified(), ready for united
    // and subtracted.
    return stroker.createStroke(path).simplified();
}

QPainterPath disc(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// The ring is centred in the square, spanning radius - width/2 to radius + width/2. For example,
// ring(0.44, 0.08) covers 0.40 to 0.48, ending 0.02 inside each edge.
QPainterPath ring(double radius, double width) {
    QPainterPath outer = disc({0.5, 0.5}, radius + width / 2);
    return outer.subtracted(disc({0.5, 0.5}, radius - width / 2));
}

// A filled circle with `mark` cut out of it.
QPainterPath knockedOut(const QPainterPath& mark) { return disc({0.5, 0.5}, 0.46).subtracted(mark); }

// The dot of the "i" above a round-capped stem.
QPainterPath infoMark() {
    QPainterPath mark = disc({0.5, 0.3}, 0.065);
    return mark.united(stroked(polyline({{0.5, 0.45}, {0.5, 0.72}}), 0.11));
}

QPainterPath chevronPair() {
    QPainterPath up = stroked(polyline({{0.3, 0.38}, {0.5, 0.2}, {0.7, 0.38}}), 0.11);
    return up.united(stroked(polyline({{0.3, 0.62}, {0.5, 0.8}, {0.7, 0.62}}), 0.11));
}

QPainterPath checkCircle() { return knockedOut(stroked(polyline({{0.29, 0.52}, {0.44, 0.66}, {0.71, 0.36}}), 0.1)); }

QPainterPath crossCircle() {
    QPainterPath cross = stroked(polyline({{0.34, 0.34}, {0.66, 0.66}}), 0.1);
    return knockedOut(cross.united(stroked(polyline({{0.66, 0.34}, {0.34, 0.66}}), 0.1)));
}

QPainterPath downArrowCircle() {
    QPainterPath arrow = stroked(polyline({{0.5, 0.27}, {0.5, 0.7}}), 0.1);
    return knockedOut(arrow.united(stroked(polyline({{0.33, 0.54}, {0.5, 0.71}, {0.67, 0.54}}), 0.1)));
}

QPainterPath capsLock() {
    // The outlined arrow of the key, and the bar under it.
    QPainterPath arrow;
    // The arrow is stroked, not filled, so it shows as an outline. No cap style is set, but the
    // closed polygon has no open ends, and joins are rounded.
    arrow.addPolygon(QPolygonF({{0.5, 0.13}, {0.85, 0.5}, {0.66, 0.5}, {0.66, 0.68}, {0.34, 0.68}, {0.34, 0.5}, {0.15, 0.5}}));
    arrow.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(0.07);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath outline = stroker.createStroke(arrow).simplified();
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0.34, 0.78, 0.32, 0.1), 0.02, 0.02);
    return outline.united(bar);
}

QPainterPath accessibilityFigure() {
    // A ring around a head, with arms, a body and two legs.
    QPainterPath figure = ring(0.44, 0.07).united(disc({0.5, 0.27}, 0.075));
    figure = figure.united(stroked(polyline({{0.27, 0.4}, {0.73, 0.4}}), 0.08));
    figure = figure.united(stroked(polyline({{0.5, 0.4}, {0.5, 0.58}}), 0.08));
    return figure.united(stroked(polyline({{0.38, 0.78}, {0.5, 0.58}, {0.62, 0.78}}), 0.08));
}

QPainterPath pointingHand() {
    // An outlined hand, index finger raised, then turned to point up and to the left.
    QPainterPath hand;
    hand.addRoundedRect(QRectF(0.42, 0.08, 0.15, 0.5), 0.075, 0.075);       // index finger
    QPainterPath palm;
    palm.addRoundedRect(QRectF(0.42, 0.42, 0.34, 0.46), 0.13, 0.13);
    hand = hand.united(palm);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(0.24, 0.5, 0.26, 0.14), 0.07, 0.07);
    // Finger, palm and thumb are merged before stroking, so only their outer edge is outlined,
    // with no lines where they overlap.
    hand = hand.united(thumb).simplified();
    QPainterPathStroker stroker;
    stroker.setWidth(0.07);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath outline = stroker.createStroke(hand).simplified();
    // The knuckles of the folded fingers.
    outline = outline.united(stroked(polyline({{0.57, 0.48}, {0.57, 0.56}}), 0.06));
    outline = outline.united(stroked(polyline({{0.67, 0.5}, {0.67, 0.58}}), 0.06));
    // Qt applies these steps to points in reverse order: move the centre to the origin, enlarge by
    // 1.15, rotate 22 degrees anticlockwise on screen, then move back. This turns and enlarges the
    // hand about (0.5, 0.5).
    QTransform turn;
    turn.translate(0.5, 0.5);
    turn.rotate(-22);
    turn.scale(1.15, 1.15);  // the turned hand fills the square as the other glyphs do
    turn.translate(-0.5, -0.5);
    return turn.map(outline);
}

using Builder = QPainterPath (*)();

// Nine name-to-builder pairs. The lambdas capture nothing, so they convert to the plain function
// pointer Builder, which keeps the table constexpr.
constexpr std::array<std::pair<std::string_view, Builder>, 9> kDrawn{{
    {"chevron.up.chevron.down", chevronPair},
    {"info.circle", [] { return ring(0.44, 0.08).united(infoMark()); }},
    {"info.circle.fill", [] { return knockedOut(infoMark()); }},
    {"checkmark.circle.fill", checkCircle},
    {"xmark.circle.fill", crossCircle},
    {"arrow.down.circle.fill", downArrowCircle},
    {"capslock", capsLock},
    {"accessibility", accessibilityFigure},
    {"hand.point.up.left", pointingHand},
}};

}  // namespace

std::vector<std::string_view> drawnSymbolNames() {
    std::vector<std::string_view> names;
    // Names come out in table order.
    for (const auto& entry : kDrawn) names.push_back(entry.first);
    return names;
}

std::optional<QPainterPath> drawnSymbolPath(std::string_view symbol, const QRectF& rect) {
    // A linear search for an exact name match.
    auto it = std::find_if(kDrawn.begin(), kDrawn.end(), [symbol](const auto& entry) { return entry.first == symbol; });
    if (it == kDrawn.end()) return std::nullopt;
    const double side = std::min(rect.width(), rect.height());
    // A known symbol in a degenerate rectangle (zero, negative or NaN side) gives an empty path
    // rather than none, so the caller can still tell it apart from an unknown name.
    if (!(side > 0)) return QPainterPath();
    QTransform place;
    // The glyph is scaled first, then shifted. For a 40 × 20 rectangle at the origin, side = 20
    // and the glyph fills x 10 to 30, y 0 to 20.
    place.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    place.scale(side, side);
    QPainterPath path = it->second();
    return place.map(path);
}

}  // namespace componentkit
