// The second map service's page logic: a 280 x 280 map with a marker that
// follows the fix being played every 2000 ms, converted from GPS
// coordinates to the service's own by its converter. No track, no status.
// MapPage243(document, api, timers, external): api holds the service's
// BMap namespace and its control constants (the page's window); without
// BMap nothing happens. Answers the page object.
function MapPage243(document, api, timers, external) {
    'use strict';
    var page = { map: null, marker: null, cycle: function () {} };
    var BMap = api ? api.BMap : undefined;
    if (!BMap || typeof BMap.Map !== 'function') return page;

    function number(id) {
        var el = document.getElementById(id);
        var v = el ? parseFloat(el.value) : NaN;
        return isFinite(v) ? v : 0;
    }

    var start = new BMap.Point(number('start_lng'), number('start_lat'));
    page.map = new BMap.Map(document.getElementById('map_canvas'));
    page.map.centerAndZoom(start, 15);
    page.map.addControl(new BMap.MapTypeControl());
    page.map.addControl(
        new BMap.NavigationControl({
            anchor: api.BMAP_ANCHOR_TOP_LEFT,
            offset: new BMap.Size(10, 10),
            type: api.BMAP_NAVIGATION_CONTROL_SMALL
        }));
    page.marker = new BMap.Marker(start);
    page.map.addOverlay(page.marker);
    page.map.enableScrollWheelZoom();

    page.cycle = function () {
        var x = number('map_x');
        var y = number('map_y');
        external.DebugView(x + ',' + y);
        if (x === 0 || y === 0) return;
        if (!BMap.Convertor || typeof BMap.Convertor.translate !== 'function') return;
        BMap.Convertor.translate(new BMap.Point(x, y), 0, function (point) {
            page.marker.setPosition(point);
            page.map.panTo(point);
        });
    };

    timers.setInterval(page.cycle, 2000);
    return page;
}

if (typeof module !== 'undefined' && module.exports) module.exports = MapPage243;
