// The first map service's page logic under node with the stub map API.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const f = require('./pagefakes.js');

const MapPage167 = require(path.join(f.resDir, 'map167.js'));

const START = { start_lat: 25.051871, start_lng: 121.528403 };
// Three points with renumbered frame indexes 0, 100, 250.
const TRACK = [25.0, 121.0, 0, 25.1, 121.1, 100, 25.2, 121.2, 250];

function rig(values, track, jpgNum) {
    const stub = f.makeMapStub(null);
    const doc = f.fakeDocument(Object.assign(
        { map_status: 'ready', map_x: 0, map_y: 0, flag_draw: 1, map_showInfo: 0 }, START, values || {}));
    const timers = f.fakeTimers();
    const ext = f.fakeExternal(track || TRACK, jpgNum === undefined ? 0 : jpgNum);
    const page = MapPage167(doc, stub.google.maps, timers, ext);
    return { stub, doc, timers, ext, page };
}

const lines = (r, colour) => r.stub.polylines.filter((l) => l.strokeColor === colour && l.map !== null);
const pos = (p) => [p.lat(), p.lng()];
const shownMarkers = (r) => r.stub.markers.filter((m) => m.map !== null);

test('set-up: road map at zoom 16 on the start point with street view, a 2000 ms cycle', () => {
    const r = rig();
    assert.strictEqual(r.stub.maps.length, 1);
    const o = r.stub.maps[0].options;
    assert.strictEqual(o.zoom, 16);
    assert.deepStrictEqual(pos(o.center), [25.051871, 121.528403]);
    assert.strictEqual(o.streetViewControl, true);
    assert.strictEqual(o.mapTypeId, 'roadmap');
    assert.strictEqual(r.stub.maps[0].div, r.doc.els.map_canvas);
    assert.deepStrictEqual(r.timers.intervals.map((i) => i.ms), [2000]);
    assert.strictEqual(r.stub.markers.length, 0);
});

test('Createline draws the red track and puts the marker at the trailing index, clamped', () => {
    const cases = [
        { name: 'trailing 1', data: TRACK.concat([1]), marker: 1 },
        { name: 'trailing 0', data: TRACK.concat([0]), marker: 0 },
        { name: 'trailing past the end', data: TRACK.concat([7]), marker: 2 },
        { name: 'no trailing count: the last frame index, clamped', data: TRACK, marker: 2 },
    ];
    for (const c of cases) {
        const r = rig({}, c.data);
        r.page.Createline('5+Math.sin(9)');
        const red = lines(r, '#FF0000');
        assert.strictEqual(red.length, 1, c.name);
        assert.deepStrictEqual(red[0].path.map(pos), [[25.0, 121.0], [25.1, 121.1], [25.2, 121.2]], c.name);
        assert.strictEqual(red[0].strokeOpacity, 0.5);
        assert.strictEqual(red[0].strokeWeight, 4);
        assert.deepStrictEqual(shownMarkers(r).map((m) => pos(m.position)), [pos(red[0].path[c.marker])], c.name);
        assert.deepStrictEqual(r.ext.told, [String(c.marker)], c.name);
    }
});

test('Createline with at most one element, or flag_draw 0, draws nothing; a second one replaces the track', () => {
    for (const data of [[], [0]]) {
        const r = rig({}, data);
        r.page.Createline();
        assert.strictEqual(r.stub.polylines.length, 0);
        assert.strictEqual(r.stub.markers.length, 0);
    }
    const off = rig({ flag_draw: 0 });
    off.page.Createline();
    assert.strictEqual(off.stub.polylines.length, 0);
    assert.deepStrictEqual(off.ext.asked, []);

    const r = rig();
    r.page.Createline();
    r.ext.track = [26.0, 122.0, 0, 26.1, 122.1, 10, 0];
    r.page.Createline();
    const red = lines(r, '#FF0000');
    assert.strictEqual(red.length, 1);
    assert.deepStrictEqual(red[0].path.map(pos), [[26.0, 122.0], [26.1, 122.1]]);
});

test('the cycle is suppressed by pause, stop and zero coordinates', () => {
    const cases = [
        { map_status: 'pause', map_x: 121.1, map_y: 25.1 },
        { map_status: 'stop', map_x: 121.1, map_y: 25.1 },
        { map_status: 'running', map_x: 0, map_y: 25.1 },
        { map_status: 'running', map_x: 121.1, map_y: 0 },
    ];
    for (const c of cases) {
        const r = rig(c);
        r.timers.tick();
        assert.deepStrictEqual(r.ext.asked, [], JSON.stringify(c));
        assert.strictEqual(r.stub.markers.length, 0);
        assert.ok(!r.stub.calls.some((k) => k.name === 'panTo'));
    }
});

test('a running cycle draws the track once, then the played part in blue up to the first index above the frame', () => {
    const r = rig({ map_status: 'running', map_x: 121.15, map_y: 25.15 }, TRACK.concat([0]), 120);
    r.timers.tick();
    assert.strictEqual(lines(r, '#FF0000').length, 1);
    let blue = lines(r, '#0000FF');
    assert.strictEqual(blue.length, 1);
    // 250 is the first number above 120: the line runs to index 2.
    assert.strictEqual(blue[0].path.length, 3);
    assert.strictEqual(blue[0].strokeOpacity, 0.5);
    assert.strictEqual(blue[0].strokeWeight, 4);
    assert.deepStrictEqual(shownMarkers(r).map((m) => pos(m.position)), [[25.15, 121.15]]);
    const pans = () => r.stub.calls.filter((k) => k.name === 'panTo').length;
    assert.strictEqual(pans(), 1);

    // The same frame number again: the marker stays, no pan, no new track.
    const markersBefore = r.stub.markers.length;
    r.doc.els.map_x.value = '121.16';
    r.timers.tick();
    assert.strictEqual(r.stub.markers.length, markersBefore);
    assert.strictEqual(pans(), 1);
    assert.strictEqual(r.ext.asked.filter((a) => a === 'GetGPSData').length, 1);

    // Frame 99: index 1 (100 is above it); the blue line is replaced, not added.
    r.ext.jpgNum = '99';
    r.timers.tick();
    blue = lines(r, '#0000FF');
    assert.strictEqual(blue.length, 1);
    assert.strictEqual(blue[0].path.length, 2);
    // Past every number: the last index.
    r.ext.jpgNum = '400';
    r.timers.tick();
    assert.strictEqual(lines(r, '#0000FF')[0].path.length, 3);
    assert.deepStrictEqual(r.ext.told.slice(-3), ['2', '1', '2']);
});

test('at frame 0 the marker goes on the track point', () => {
    const r = rig({ map_status: 'running', map_x: 121.9, map_y: 25.9 }, TRACK.concat([2]), 0);
    r.timers.tick();
    // The first number above 0 is 100, at index 1.
    assert.deepStrictEqual(shownMarkers(r).map((m) => pos(m.position)), [[25.1, 121.1]]);
    const pan = r.stub.calls.filter((k) => k.name === 'panTo');
    assert.deepStrictEqual(pan[pan.length - 1].detail, [25.1, 121.1]);
});

test('flag_draw 0 draws no track and moves the marker to the fix', () => {
    const r = rig({ map_status: 'running', map_x: 121.5, map_y: 25.5, flag_draw: 0 });
    r.timers.tick();
    r.timers.tick();
    assert.strictEqual(r.stub.polylines.length, 0);
    assert.deepStrictEqual(r.ext.asked, []);
    assert.deepStrictEqual(shownMarkers(r).map((m) => pos(m.position)), [[25.5, 121.5]]);
});

test('a map API that failed to load throws nothing', () => {
    for (const api of [undefined, null, {}]) {
        const doc = f.fakeDocument(Object.assign({ map_status: 'running', map_x: 1, map_y: 1 }, START));
        const timers = f.fakeTimers();
        const ext = f.fakeExternal(TRACK, 0);
        const page = MapPage167(doc, api, timers, ext);
        assert.doesNotThrow(() => page.Createline('5+Math.sin(9)'));
        assert.doesNotThrow(() => timers.tick());
        assert.strictEqual(timers.intervals.length, 0);
    }
});

test('the page holds the hidden inputs the program fills, with their first values', () => {
    const html = f.pageSource('map167.html');
    assert.deepStrictEqual(f.hiddenInputs(html), [
        ['map_showInfo', '0'], ['map_valid', '1'], ['map_x', '0'], ['map_y', '0'], ['map_direction', '0'],
        ['map_jpg_num', '0'], ['map_speed', '0'], ['map_status', 'ready'], ['m_language', '0'],
        ['start_lng', '121.528403'], ['start_lat', '25.051871'], ['flag_draw', '1'], ['m_recMidindx', '0'],
    ]);
    assert.match(html, /<script src="%MAP_API_URL%"><\/script>/);
});
