// The first map service's page logic: a road map with the group's track in
// red, the part played so far in blue and a marker at the fix being played,
// kept up to date every 2000 ms from the hidden inputs and window.external.
// MapPage167(document, maps, timers, external): maps is the service's API
// namespace (null or undefined when it did not load: then nothing happens),
// timers has setInterval. Answers the page object; its Createline is the
// function the program calls.
function MapPage167(document, maps, timers, external) {
    'use strict';
    var page = {
        map: null,
        marker: null,
        trackLine: null,
        progressLine: null,
        points: [],
        numbers: [],
        lastJpgNum: null,
        Createline: function () {},
        cycle: function () {}
    };

    function text(id) {
        var el = document.getElementById(id);
        return el ? String(el.value) : '';
    }
    function number(id) {
        var v = parseFloat(text(id));
        return isFinite(v) ? v : 0;
    }

    if (!maps || typeof maps.Map !== 'function') return page;

    number('map_showInfo');
    page.map = new maps.Map(document.getElementById('map_canvas'), {
        zoom: 16,
        center: new maps.LatLng(number('start_lat'), number('start_lng')),
        mapTypeId: maps.MapTypeId ? maps.MapTypeId.ROADMAP : 'roadmap',
        streetViewControl: true
    });

    function placeMarker(position) {
        if (page.marker) page.marker.setMap(null);
        page.marker = new maps.Marker({ position: position, map: page.map });
    }

    function line(path, colour) {
        return new maps.Polyline({
            path: path,
            strokeColor: colour,
            strokeOpacity: 0.5,
            strokeWeight: 4,
            map: page.map
        });
    }

    page.Createline = function () {
        page.points = [];
        page.numbers = [];
        if (page.trackLine) {
            page.trackLine.setMap(null);
            page.trackLine = null;
        }
        if (number('flag_draw') !== 1) return;
        var data = external.JS2C_GetGPSData();
        if (!data || data.length <= 1) return;
        var n = Math.floor(data.length / 3);
        if (n === 0) return;
        for (var i = 0; i < n; ++i) {
            page.points.push(new maps.LatLng(data[3 * i], data[3 * i + 1]));
            page.numbers.push(data[3 * i + 2]);
        }
        page.trackLine = line(page.points, '#FF0000');
        var index = Math.floor(Number(data[data.length - 1]));
        if (!(index >= 0)) index = 0;
        if (index > n - 1) index = n - 1;
        external.DebugView(String(index));
        placeMarker(page.points[index]);
    };

    function moveMarker(position) {
        if (number('flag_draw') === 1) {
            external.JS2C_GetrecMidindx();
            var jpgNum = parseInt(external.JS2C_GetJpgNum(), 10);
            if (!isFinite(jpgNum)) jpgNum = 0;
            if (jpgNum === page.lastJpgNum) return;
            page.lastJpgNum = jpgNum;
            if (page.numbers.length > 0) {
                var index = page.numbers.length - 1;
                for (var i = 0; i < page.numbers.length; ++i) {
                    if (page.numbers[i] > jpgNum) {
                        index = i;
                        break;
                    }
                }
                external.DebugView(String(index));
                var played = page.points.slice(0, index + 1);
                if (page.progressLine) page.progressLine.setPath(played);
                else page.progressLine = line(played, '#0000FF');
                if (jpgNum === 0) position = page.points[index];
            }
        }
        page.map.panTo(position);
        placeMarker(position);
    }

    page.cycle = function () {
        var status = text('map_status');
        if (status === 'pause' || status === 'stop') return;
        var x = number('map_x');
        var y = number('map_y');
        if (x === 0 || y === 0) return;
        if (!page.trackLine) page.Createline('5+Math.sin(9)');
        moveMarker(new maps.LatLng(y, x));
    };

    timers.setInterval(page.cycle, 2000);
    return page;
}

if (typeof module !== 'undefined' && module.exports) module.exports = MapPage167;
