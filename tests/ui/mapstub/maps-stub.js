// A stand-in for both map services' script APIs, for tests only: the calls
// the map pages make (maps, markers, lines, controls, the coordinate
// converter) are recorded in stub.calls and the objects kept in stub.maps,
// stub.markers and stub.polylines. In a browser it also draws the map as a
// simple picture (grid, lines, marker) so screenshots show what the page
// did, and answers the API's load callback named in its address. In node,
// require() gives makeMapStub(document).
function makeMapStub(document) {
    'use strict';
    var stub = { calls: [], maps: [], markers: [], polylines: [] };
    function record(name, detail) { stub.calls.push({ name: name, detail: detail }); }

    function latOf(p) { return typeof p.lat === 'function' ? p.lat() : p.lat; }
    function lngOf(p) { return typeof p.lng === 'function' ? p.lng() : p.lng; }

    // Drawing: degrees around the map's centre, 2^zoom pixels a degree / 360 x 256.
    function draw(map) {
        if (!document || !map.div || typeof document.createElementNS !== 'function') return;
        var w = map.div.clientWidth || 280, h = map.div.clientHeight || 280;
        var scale = 256 * Math.pow(2, map.zoom) / 360;
        function x(p) { return (lngOf(p) - lngOf(map.center)) * scale + w / 2; }
        function y(p) { return (latOf(map.center) - latOf(p)) * scale + h / 2; }
        var ns = 'http://www.w3.org/2000/svg';
        var svg = document.createElementNS(ns, 'svg');
        svg.setAttribute('width', w);
        svg.setAttribute('height', h);
        svg.setAttribute('style', 'display:block;background:#f2efe9');
        for (var g = 0; g < w || g < h; g += 40) {
            var v = document.createElementNS(ns, 'path');
            v.setAttribute('d', 'M' + g + ' 0V' + h + 'M0 ' + g + 'H' + w);
            v.setAttribute('stroke', '#ffffff');
            v.setAttribute('stroke-width', '6');
            svg.appendChild(v);
        }
        stub.polylines.forEach(function (l) {
            if (l.map !== map || l.path.length === 0) return;
            var d = l.path.map(function (p, i) { return (i ? 'L' : 'M') + x(p).toFixed(1) + ' ' + y(p).toFixed(1); });
            var path = document.createElementNS(ns, 'path');
            path.setAttribute('d', d.join(''));
            path.setAttribute('fill', 'none');
            path.setAttribute('stroke', l.strokeColor);
            path.setAttribute('stroke-opacity', l.strokeOpacity);
            path.setAttribute('stroke-width', l.strokeWeight);
            path.setAttribute('stroke-linejoin', 'round');
            svg.appendChild(path);
        });
        stub.markers.forEach(function (m) {
            if (m.map !== map || !m.position) return;
            var c = document.createElementNS(ns, 'circle');
            c.setAttribute('cx', x(m.position));
            c.setAttribute('cy', y(m.position));
            c.setAttribute('r', '7');
            c.setAttribute('fill', '#e8412c');
            c.setAttribute('stroke', '#ffffff');
            c.setAttribute('stroke-width', '2');
            svg.appendChild(c);
        });
        map.div.innerHTML = '';
        map.div.appendChild(svg);
    }
    function redrawAll() { stub.maps.forEach(draw); }

    // --- the first service ---
    var maps = {};
    maps.MapTypeId = { ROADMAP: 'roadmap' };
    maps.LatLng = function (lat, lng) {
        this._lat = lat;
        this._lng = lng;
    };
    maps.LatLng.prototype.lat = function () { return this._lat; };
    maps.LatLng.prototype.lng = function () { return this._lng; };
    maps.Map = function (div, options) {
        this.div = div;
        this.options = options;
        this.zoom = options.zoom;
        this.center = options.center;
        stub.maps.push(this);
        record('Map', options);
        draw(this);
    };
    maps.Map.prototype.panTo = function (p) {
        this.center = p;
        record('panTo', [latOf(p), lngOf(p)]);
        draw(this);
    };
    maps.Marker = function (options) {
        this.position = options.position;
        this.map = options.map || null;
        stub.markers.push(this);
        record('Marker', [latOf(this.position), lngOf(this.position)]);
        redrawAll();
    };
    maps.Marker.prototype.setMap = function (m) {
        this.map = m;
        redrawAll();
    };
    maps.Marker.prototype.setPosition = function (p) {
        this.position = p;
        redrawAll();
    };
    maps.Marker.prototype.getPosition = function () { return this.position; };
    maps.Polyline = function (options) {
        this.path = options.path.slice();
        this.strokeColor = options.strokeColor;
        this.strokeOpacity = options.strokeOpacity;
        this.strokeWeight = options.strokeWeight;
        this.map = options.map || null;
        stub.polylines.push(this);
        record('Polyline', { color: this.strokeColor, points: this.path.length });
        redrawAll();
    };
    maps.Polyline.prototype.setMap = function (m) {
        this.map = m;
        redrawAll();
    };
    maps.Polyline.prototype.setPath = function (path) {
        this.path = path.slice();
        record('setPath', { color: this.strokeColor, points: this.path.length });
        redrawAll();
    };
    maps.Polyline.prototype.getPath = function () { return this.path; };
    stub.google = { maps: maps };

    // --- the second service ---
    var B = {};
    B.Point = function (lng, lat) {
        this.lng = lng;
        this.lat = lat;
    };
    B.Size = function (w, h) {
        this.width = w;
        this.height = h;
    };
    B.Map = function (div) {
        this.div = div;
        this.controls = [];
        this.overlays = [];
        this.wheelZoom = false;
        stub.maps.push(this);
        record('BMap.Map', null);
    };
    B.Map.prototype.centerAndZoom = function (p, zoom) {
        this.center = p;
        this.zoom = zoom;
        record('centerAndZoom', [p.lat, p.lng, zoom]);
        draw(this);
    };
    B.Map.prototype.addControl = function (c) {
        this.controls.push(c);
        record('addControl', c.kind);
    };
    B.Map.prototype.addOverlay = function (o) {
        this.overlays.push(o);
        o.map = this;
        draw(this);
    };
    B.Map.prototype.enableScrollWheelZoom = function () { this.wheelZoom = true; };
    B.Map.prototype.panTo = function (p) {
        this.center = p;
        record('panTo', [p.lat, p.lng]);
        draw(this);
    };
    B.Marker = function (p) {
        this.position = p;
        this.map = null;
        stub.markers.push(this);
        record('Marker', [p.lat, p.lng]);
    };
    B.Marker.prototype.setPosition = function (p) {
        this.position = p;
        record('setPosition', [p.lat, p.lng]);
        redrawAll();
    };
    B.MapTypeControl = function () { this.kind = 'MapTypeControl'; };
    B.NavigationControl = function (options) {
        this.kind = 'NavigationControl';
        this.options = options;
    };
    // The service's shift from GPS coordinates, roughly.
    B.Convertor = {
        translate: function (p, type, done) {
            record('translate', [p.lat, p.lng, type]);
            done(new B.Point(p.lng + 0.0065, p.lat + 0.006));
        }
    };
    stub.BMap = B;
    stub.BMAP_ANCHOR_TOP_LEFT = 0;
    stub.BMAP_NAVIGATION_CONTROL_SMALL = 1;
    return stub;
}

if (typeof module !== 'undefined' && module.exports) {
    module.exports = makeMapStub;
} else {
    (function () {
        var stub = makeMapStub(document);
        window.velkorStub = stub;
        window.google = stub.google;
        window.BMap = stub.BMap;
        window.BMAP_ANCHOR_TOP_LEFT = stub.BMAP_ANCHOR_TOP_LEFT;
        window.BMAP_NAVIGATION_CONTROL_SMALL = stub.BMAP_NAVIGATION_CONTROL_SMALL;
        var src = document.currentScript ? document.currentScript.src : '';
        var m = /[?&]callback=([A-Za-z_$][\w$]*)/.exec(src);
        if (m) {
            setTimeout(function () {
                if (typeof window[m[1]] === 'function') window[m[1]]();
            }, 0);
        }
    })();
}
