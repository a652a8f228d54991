import { createApp } from 'vue';
const app = createApp({ template: '<p>Quandel</p>' });
app.mount('#app');
